/*
 * Shows a bottom sheet of large tiles and reports which one was chosen. showNorvoMenuSheet moves
 * the items into a builder for norvoSheet, and that builder makes the NorvoMenuSheet. A clicked
 * tile closes the route with its own item's value, which comes back through the awaited task. The
 * tiles sit in a column inside a scroll area, and the sheet's height is worked out from the
 * column, not from the scroll area.
 */
#include "norvo_ui/dialogs/norvo_menu_sheet.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include "norvo_ui/controls/elided_label.h"
#include "norvo_ui/dialogs/icon_circle_slot.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_sheets.h"
#include "norvo_ui/dialogs/surface_scroll.h"
#include "norvo_ui/dialogs/text_ink.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

constexpr int kTileRadius = 16;
constexpr int kIconCircle = 40;
constexpr qreal kTileFillOpacity = 0.45;

/** @brief A large tile: icon circle, label and optional subtitle on a soft rounded fill. */
class Tile : public QAbstractButton
{
public:
    // Keeps its own copy of the item, because the value is needed at click time and the colours at
    // each theme change, when the caller's list may be gone.
    Tile(const NorvoMenuItem& item, QWidget* parent) : QAbstractButton(parent), m_item(item)
    {
        setObjectName(QStringLiteral("norvoMenuTile"));
        setFocusPolicy(Qt::StrongFocus);
        setText(item.label);
        setAccessibleName(item.label);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(16);
        const QColor tint = item.danger ? ThemeController::current().scheme.error : item.colour;
        row->addWidget(makeIconCircle(item.icon, tint, kIconCircle, this), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        m_label = new QLabel(item.label, this);
        // The texts let the mouse through, so a press on them lands on the button.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(m_label);
        if (item.subtitle) {
            m_subtitle = new QLabel(*item.subtitle, this);
            m_subtitle->setWordWrap(true);
            m_subtitle->setAttribute(Qt::WA_TransparentForMouseEvents);
            texts->addWidget(m_subtitle);
        }
        row->addLayout(texts, 1);
        // Sets fonts on the labels, so it has to run after they are made. m_subtitle stays null
        // when the item has no subtitle.
        applyTheme();
        if (auto* controller = ThemeController::active())
            connect(controller, &ThemeController::changed, this, [this] { applyTheme(); });
        // Closing the route from the tile is what delivers the value to whoever awaits the sheet.
        connect(this, &QAbstractButton::clicked, this, [this] { closeNorvoRoute(this, m_item.value); });
    }

    QSize sizeHint() const override { return layout()->sizeHint(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    // The subtitle wraps, so a narrower tile can need more height. The row layout works that out
    // with its margins included.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    // QAbstractButton leaves painting to its subclasses, so the whole tile is drawn here: first
    // the soft fill, then a state layer over the same shape.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const ColorScheme s = ThemeController::current().scheme;
        QColor fill = s.surfaceContainerHighest;
        fill.setAlphaF(static_cast<float>(kTileFillOpacity));
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), kTileRadius, kTileRadius);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(shape, fill);
        // One state wins and they do not add up: a tile held down under the mouse gets 0.12, not
        // 0.12 + 0.08. Hover and focus share 0.08, and at 0 no layer is painted.
        const qreal layer = isDown() ? 0.12 : (underMouse() || hasFocus()) ? 0.08 : 0.0;
        if (layer > 0) {
            QColor ink = s.onSurface;
            ink.setAlphaF(static_cast<float>(layer));
            painter.fillPath(shape, ink);
        }
    }

    // Return and Enter click the tile at once and are accepted, so they do not travel on to a
    // parent. Other keys, such as Space, keep the base class's handling.
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            click();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        // The hover layer depends on underMouse(), so entering and leaving each ask for a repaint.
        update();
    }

    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    void applyTheme()
    {
        const Theme theme = ThemeController::current();
        m_label->setFont(theme.text.titleMedium.withWeight(QFont::Bold).font());
        setTextInk(m_label, m_item.danger ? theme.scheme.error : theme.scheme.onSurface);
        if (m_subtitle) {
            m_subtitle->setFont(theme.text.bodySmall.font());
            setTextInk(m_subtitle, theme.scheme.onSurfaceVariant);
        }
        update();
    }

    NorvoMenuItem m_item;
    QLabel* m_label = nullptr;
    QLabel* m_subtitle = nullptr;
};

} // namespace

NorvoMenuSheet::NorvoMenuSheet(const QString& title, const std::vector<NorvoMenuItem>& items,
                               QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("norvoMenuSheet"));
    // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
    m_column = new QWidget;
    m_column->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(12, 8, 12, 16);
    column->setSpacing(0);

    auto* heading = new ElidedLabel(title, m_column);
    heading->setObjectName(QStringLiteral("norvoMenuSheetTitle"));
    heading->setContentsMargins(8, 4, 8, 12);
    const Theme theme = ThemeController::current();
    heading->setFont(theme.text.titleLarge.withWeight(QFont::Bold).font());
    setTextInk(heading, theme.scheme.onSurface);
    if (auto* controller = ThemeController::active()) {
        // The heading is the connection's context, so the connection ends with it and the captured
        // pointer is not used after its deletion.
        connect(controller, &ThemeController::changed, heading,
                [heading] { setTextInk(heading, ThemeController::current().scheme.onSurface); });
    }
    column->addWidget(heading);
    for (const NorvoMenuItem& item : items) {
        // 4 above and 4 below each tile leave 8 between neighbours, but 4 between the heading and
        // the first tile.
        column->addSpacing(4);
        column->addWidget(new Tile(item, m_column));
        column->addSpacing(4);
    }
    // The column is stretched to fill a taller scroll area. The spare height goes here, so the
    // tiles stay together at the top.
    column->addStretch(1);

    m_scroll = new QScrollArea(this);
    // The panel paints the surface; the scroll area must not cover it.
    setUpSurfaceScroll(m_scroll);
    m_scroll->setWidget(m_column);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

// A scroll area's own size hint is bounded, so the column's layout is asked instead. Without
// height-for-width content, such as a wrapping subtitle, its plain size hint serves for any width.
int NorvoMenuSheet::heightForWidth(int width) const
{
    const QLayout* column = m_column->layout();
    return column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                       : column->totalSizeHint().height();
}

// Takes the column's preferred width and the height that belongs to it, so the two agree when
// subtitles wrap.
QSize NorvoMenuSheet::sizeHint() const
{
    return QSize(m_column->sizeHint().width(), heightForWidth(m_column->sizeHint().width()));
}

QCoro::Task<QVariant> showNorvoMenuSheet(QWidget* context, std::vector<NorvoMenuItem> items, QString title)
{
    // The builder holds its own items and title, so it can make the sheet without referring back
    // to this coroutine's parameters.
    auto builder = [items = std::move(items), title]() -> QWidget* {
        return new NorvoMenuSheet(title, items);
    };
    QCoro::Task<QVariant> shown = norvoSheet(context, std::move(builder), true);
    const QVariant value = co_await std::move(shown);
    co_return value;
}

} // namespace norvo
