/*
 * Shows a confirm button whose look and enabled state are worked out afresh in refresh() from the
 * handler, the busy and strong flags and the theme. The setters store their value and then call
 * refresh(), and a theme change leads there too. A click runs a copy of the handler unless the
 * button is busy. Turning strong on wraps the button in a pulse, and turning it off takes the
 * button out before the pulse is deleted.
 */
#include "norvo_ui/bars/norvo_bar_confirm.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/controls/norvo_pulse.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr int kCheckSize = 18;
constexpr int kIconGap = 8;
constexpr int kEndGap = 8;

QString css(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}
} // namespace

NorvoBarConfirm::NorvoBarConfirm(const QString& label, std::function<void()> onPressed,
                                 QWidget* parent)
    : QWidget(parent), m_label(label), m_onPressed(std::move(onPressed)),
      m_row(new QHBoxLayout(this)), m_button(new QPushButton(this)),
      m_dot(new NorvoBusyDot(m_button))
{
    m_row->setContentsMargins(0, 0, kEndGap, 0);
    m_row->setSpacing(0);
    m_row->addWidget(m_button, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_button->setIconSize(QSize(kCheckSize, kCheckSize));
    m_button->setMinimumHeight(kMinHeight);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setAccessibleName(label);
    // The dot stands where the label starts, centred on the button's height.
    auto* inside = new QHBoxLayout(m_button);
    // The left margin skips padding, check and gap: 16 + 18 + 8 = 42.
    inside->setContentsMargins(16 + kCheckSize + kIconGap, 0, 16, 0);
    inside->addWidget(m_dot, 0, Qt::AlignLeft | Qt::AlignVCenter);
    inside->addStretch(1);
    m_dot->hide();
    connect(m_button, &QPushButton::clicked, this, [this] {
        // Copied: the handler may replace itself, or close the page.
        const auto run = m_onPressed;
        if (run && !m_busy)
            run();
    });
    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, &NorvoBarConfirm::refresh);
    refresh();
}

void NorvoBarConfirm::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    refresh();
}

void NorvoBarConfirm::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void NorvoBarConfirm::setStrong(bool strong)
{
    // A repeated call with the same value must stop here, or a second pulse would be made around
    // the button.
    if (strong == m_strong)
        return;
    m_strong = strong;
    m_row->removeWidget(m_button);
    if (strong) {
        m_pulse = new NorvoPulse(m_button, kPulseMs, this);
        m_row->insertWidget(0, m_pulse, 0, Qt::AlignVCenter);
        m_pulse->show();
    } else {
        // Has to come before the delete: a button still parented to the pulse would be destroyed
        // with it. Changing the parent hides a widget, hence the show() below.
        m_button->setParent(this);
        m_row->insertWidget(0, m_button, 0, Qt::AlignVCenter);
        m_button->show();
        delete m_pulse;
        m_pulse = nullptr;
    }
    refresh();
}

void NorvoBarConfirm::refresh()
{
    const Theme theme = ThemeController::current();
    const ColorScheme& s = theme.scheme;
    const bool enabled = m_onPressed && !m_busy;
    m_button->setEnabled(enabled);

    const QColor fill = m_strong ? QColor::fromRgba(kStrongFill) : s.primary;
    const QColor ink = m_strong ? QColor(Qt::white) : s.onPrimary;
    const QColor dimFill = withAlpha(s.onSurface, 0.12);
    const QColor dimInk = withAlpha(s.onSurface, 0.38);
    const TextStyle style =
        m_strong ? theme.text.titleMedium.withWeight(QFont::Bold) : theme.text.labelLarge;
    const int padH = 16;
    const int padV = m_strong ? 8 : 0;
    // min-height leaves out the padding: strong gives 24 + 2 * 8 = 40, the plain look 40 + 0. The
    // first arg() fills %1 to %4 together, the later ones take %5 to %9 in order.
    m_button->setStyleSheet(
        QStringLiteral(
            "QPushButton { background-color: %1; color: %2; border: none; border-radius: 20px;"
            " padding: %5px %6px %5px %6px; font-size: %7px; font-weight: %8; min-height: %9px; }"
            "QPushButton:disabled { background-color: %3; color: %4; }")
            .arg(css(fill), css(ink), css(dimFill), css(dimInk))
            .arg(padV)
            .arg(padH)
            .arg(style.pixelSize)
            .arg(static_cast<int>(style.weight))
            .arg(kMinHeight - 2 * padV));
    QIcon check = IconFont::icon(QStringLiteral("check"), enabled ? ink : dimInk, kCheckSize);
    m_button->setIcon(check);

    if (m_busy) {
        // Keeps the button's width while the dot stands where the label was.
        const int labelWidth = QFontMetrics(style.font()).horizontalAdvance(m_label);
        m_button->setText(QString());
        // A label 50 wide gives 16 + 18 + 8 + 50 + 16 = 108; a label narrower than the dot counts
        // as the dot's width.
        m_button->setFixedWidth(padH + kCheckSize + kIconGap +
                                std::max(labelWidth, NorvoBusyDot::kSize) + padH);
        m_dot->show();
    } else {
        m_dot->hide();
        // setFixedWidth() sets both limits, so both have to be lifted for the button to follow its
        // label again.
        m_button->setMinimumWidth(0);
        m_button->setMaximumWidth(QWIDGETSIZE_MAX);
        m_button->setText(m_label);
    }
    m_button->setAccessibleName(m_label);
}

} // namespace norvo
