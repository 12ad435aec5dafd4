#include "norvo_ui/dialogs/norvo_menu.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "norvo_ui/dialogs/icon_circle_slot.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/surface_scroll.h"
#include "norvo_ui/dialogs/text_ink.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

constexpr int kRowHeight = 56;
constexpr int kRowPadding = 12;
constexpr int kLeadingGap = 16;
constexpr int kMenuVerticalPadding = 8;
constexpr int kIconCircle = 40;

/** @brief A pop-up menu row: pressing it closes the menu with its value. */
class MenuRowButton : public QAbstractButton
{
public:
    MenuRowButton(const NorvoMenuRow& row, QWidget* parent) : QAbstractButton(parent), m_value(row.value)
    {
        setFocusPolicy(Qt::StrongFocus);
        setFixedHeight(kRowHeight);
        setAccessibleName(row.label);
        setText(row.label);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(kRowPadding, 0, kRowPadding, 0);
        layout->setSpacing(kLeadingGap);
        if (row.leading) {
            if (QWidget* leading = row.leading()) {
                leading->setAttribute(Qt::WA_TransparentForMouseEvents);
                layout->addWidget(leading, 0, Qt::AlignVCenter);
            }
        }
        m_label = new QLabel(row.label, this);
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        layout->addWidget(m_label, 1, Qt::AlignVCenter);
        applyTheme();
        if (auto* controller = ThemeController::active())
            connect(controller, &ThemeController::changed, this, &MenuRowButton::applyTheme);
        connect(this, &QAbstractButton::clicked, this, [this] { closeNorvoRoute(this, m_value); });
    }

    void applyTheme()
    {
        const Theme theme = ThemeController::current();
        m_label->setFont(theme.text.titleMedium.withWeight(QFont::DemiBold).font());
        setTextInk(m_label, theme.scheme.onSurface);
        update();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        // Hover, keyboard focus and press lay the ink over the row at
        // growing strengths, like every other control of the kit.
        qreal layer = 0;
        if (isDown())
            layer = 0.12;
        else if (m_keyboardFocus && hasFocus())
            layer = 0.12;
        else if (underMouse())
            layer = 0.08;
        if (layer <= 0)
            return;
        QColor ink = ThemeController::current().scheme.onSurface;
        ink.setAlphaF(static_cast<float>(layer));
        QPainter painter(this);
        painter.fillRect(rect(), ink);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        m_keyboardFocus = event->reason() == Qt::TabFocusReason ||
                          event->reason() == Qt::BacktabFocusReason;
        QAbstractButton::focusInEvent(event);
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* scroll = qobject_cast<QScrollArea*>(w)) {
                scroll->ensureWidgetVisible(this, 0, 0);
                break;
            }
        }
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            click();
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // The overlay moves the focus from row to row.
            event->ignore();
            return;
        default:
            QAbstractButton::keyPressEvent(event);
        }
    }

    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }

    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

    QSize sizeHint() const override
    {
        return QSize(layout()->sizeHint().width(), kRowHeight);
    }

private:
    QVariant m_value;
    QLabel* m_label = nullptr;
    bool m_keyboardFocus = false;
};

/** @brief The rows in a column that scrolls when the window is too short for them all. */
class MenuPanel : public QScrollArea
{
public:
    explicit MenuPanel(const std::vector<NorvoMenuRow>& rows)
    {
        setObjectName(QStringLiteral("norvoMenu"));
        // The overlay paints the menu's surface; the scroll area must not cover it.
        setUpSurfaceScroll(this);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, kMenuVerticalPadding, 0, kMenuVerticalPadding);
        layout->setSpacing(0);
        for (const NorvoMenuRow& row : rows)
            layout->addWidget(new MenuRowButton(row, column));
        setWidget(column);
    }

    QSize sizeHint() const override { return widget()->sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The arrows move between rows (the overlay does that), they do not
        // scroll; a row scrolls itself into view when it takes the focus.
        if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
            event->ignore();
            return;
        }
        QScrollArea::keyPressEvent(event);
    }
};

} // namespace

NorvoMenuRow norvoMenuRow(const QVariant& value, std::function<QWidget*()> leading,
                          const QString& label)
{
    return NorvoMenuRow{value, std::move(leading), label};
}

NorvoMenuRow norvoIconMenuItem(const QVariant& value, const QString& icon, const QString& label,
                               const QColor& colour)
{
    auto leading = [icon, colour]() { return makeIconCircle(icon, colour, kIconCircle); };
    return norvoMenuRow(value, leading, label);
}

QCoro::Task<QVariant> norvoMenu(QWidget* context, QRect anchorGlobal, std::vector<NorvoMenuRow> rows)
{
    QPointer<Navigator> navigator = topLevelNavigatorOf(context);
    if (!navigator)
        co_return QVariant();
    // The anchor is kept in the navigator's coordinates so that the menu
    // lands in the same place wherever the window is on the screen.
    const QRect anchor(navigator->mapFromGlobal(anchorGlobal.topLeft()), anchorGlobal.size());
    auto builder = [rows = std::move(rows), anchor]() -> QWidget* {
        auto* overlay = new ModalOverlay(ModalOverlay::Placement::anchored, new MenuPanel(rows));
        overlay->setObjectName(QStringLiteral("norvoMenuOverlay"));
        overlay->setAnchor(anchor);
        overlay->setInitialFocus(overlay);
        return overlay;
    };
    QCoro::Task<QVariant> shown = pushNorvoModal(navigator, Route::Kind::popupMenu, std::move(builder));
    const QVariant value = co_await std::move(shown);
    co_return value;
}

} // namespace norvo
