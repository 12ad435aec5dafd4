/*
 * Draws a checkable pill whose state is changed from outside. A click ends in nextCheckState(),
 * which emits a request and leaves the state alone; setOn() then changes the checked flag and the
 * tooltip and starts the fade. The fill and outline follow the animated m_onness, while the
 * symbol, label colour and strike-through read the checked flag and switch at once.
 */
#include "norvo_ui/controls/norvo_toggle_chip.h"

#include <cmath>

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "norvo_ui/controls/neon_icon.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/controls/norvo_splash.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/norvo_colors.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr int kPadSide = 12;
constexpr int kPadVertical = 4;
constexpr int kGap = 4;
constexpr qreal kOutlineOpacity = 0.55;
constexpr qreal kFillOpacity = 0.14;
constexpr qreal kOffOpacity = 0.38;

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}
} // namespace

NorvoToggleChip::NorvoToggleChip(const QString& label, const QString& icon, bool on, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_onness(on ? 1.0 : 0.0)
    , m_splash(new NorvoSplash(this))
{
    setText(label);
    setCheckable(true);
    // Must follow setCheckable(), because Qt ignores setChecked() on a button that is not
    // checkable.
    setChecked(on);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_onness = v.toReal();
        update();
    });
    updateTip();
}

void NorvoToggleChip::setOn(bool on)
{
    // An owner may repeat the current state without restarting the fade.
    if (on == isChecked())
        return;
    setChecked(on);
    updateTip();
    // Starts from the value now on screen, so a change in mid-fade turns round without a jump:
    // switched off at 0.4, it runs from 0.4 to 0.
    NorvoMotion::run(m_fade, m_onness, on ? 1.0 : 0.0);
}

void NorvoToggleChip::updateTip()
{
    // The tip tells what a tap asks for, not the present state: a chip labelled Mail says "Hide
    // mail" while on.
    const QString verb = isChecked() ? QStringLiteral("Hide ") : QStringLiteral("Show ");
    setToolTip(QString(verb + text().toLower()));
}

// Qt calls this when a checkable button is clicked. The base version would flip the flag, so it is
// not called; without an answering setOn() the chip stays as it was.
void NorvoToggleChip::nextCheckState()
{
    // The owner decides; the chip shows what it is told.
    Q_EMIT toggleRequested(!isChecked());
}

QFont NorvoToggleChip::labelFont() const
{
    QFont font = ThemeController::current().text.labelLarge.withWeight(QFont::DemiBold).font();
    font.setStrikeOut(!isChecked());
    return font;
}

QSize NorvoToggleChip::sizeHint() const
{
    const Theme theme = ThemeController::current();
    const QFontMetricsF fm(labelFont());
    // The fixed parts add up to 46, so a label 50.3 wide gives 96.3, rounded up to 97 so that the
    // text is not cut.
    const qreal width = 2 * kPadSide + kIconSize + kGap + fm.horizontalAdvance(text());
    const int content = std::max(kIconSize, theme.text.labelLarge.lineHeight);
    return {static_cast<int>(std::ceil(width)), content + 2 * kPadVertical};
}

QSize NorvoToggleChip::minimumSizeHint() const
{
    return sizeHint();
}

void NorvoToggleChip::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ThemeController::current().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset centres the 1-wide outline on pixels and keeps it inside the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = pill.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(pill, r, r);

    const qreal t = m_onness;
    // The fill fades in with the on state; the outline crosses from outline-variant to the accent.
    painter.setPen(Qt::NoPen);
    if (t > 0) {
        painter.setBrush(NorvoColors::softOver(pill, kFillOpacity * t));
        painter.drawPath(shape);
    }
    // Painted over the fill but under the outline, symbol and label, so the highlight does not
    // cover them.
    m_splash->paint(painter, shape, withAlpha(scheme.onSurface, 0.10));
    painter.setPen(QPen(NorvoTint::lerp(scheme.outlineVariant, withAlpha(NorvoColors::accent(), kOutlineOpacity), t), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);

    const QRectF icon(kPadSide, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    const QColor offInk = withAlpha(scheme.onSurface, kOffOpacity);
    if (isChecked()) {
        NeonIcon::paint(painter, icon, m_icon);
    } else {
        painter.drawPixmap(icon.topLeft(), IconFont::pixmap(m_icon, offInk, kIconSize, devicePixelRatioF()));
    }
    painter.setFont(labelFont());
    painter.setPen(isChecked() ? scheme.onSurface : offInk);
    // The text box starts at 34 and keeps the right padding free: a chip 97 wide leaves 51 for the
    // label.
    painter.drawText(QRectF(icon.right() + kGap, 0, width() - icon.right() - kGap - kPadSide, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        painter.setPen(QPen(withAlpha(scheme.primary, 0.6), 1.5));
        painter.drawRoundedRect(pill.adjusted(1.5, 1.5, -1.5, -1.5), r - 1.5, r - 1.5);
    }
}

void NorvoToggleChip::mousePressEvent(QMouseEvent* event)
{
    // Other buttons make no splash, but the base class still gets the event, since it tracks the
    // pressed state.
    if (event->button() == Qt::LeftButton)
        m_splash->press(event->position());
    QAbstractButton::mousePressEvent(event);
}

void NorvoToggleChip::mouseReleaseEvent(QMouseEvent* event)
{
    // Comes before the base call, which can run click handlers that delete the chip; nothing here
    // touches a member afterwards.
    m_splash->release();
    QAbstractButton::mouseReleaseEvent(event);
}

} // namespace norvo
