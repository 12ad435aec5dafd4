/*
 * Paints a clickable round symbol whose fill, splash, ring and glyph all take their colours from
 * one base colour. setColour() stores the target and lets NorvoMotion fade m_shown towards it,
 * repainting as the value changes. Since paintEvent() derives both fill and ink from m_shown, the
 * parts fade together.
 */
#include "norvo_ui/controls/norvo_icon_circle.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/controls/norvo_splash.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr qreal kRingWidth = 1.5;
constexpr qreal kRingOpacity = 0.7;
constexpr qreal kIconShare = 0.52;
} // namespace

NorvoIconCircle::NorvoIconCircle(const QString& icon, const QColor& colour, int size, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_target(colour)
    , m_shown(colour)
    , m_size(size)
    , m_splash(new NorvoSplash(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size, size);
    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.value<QColor>();
        update();
    });
}

void NorvoIconCircle::setIconName(const QString& icon)
{
    m_icon = icon;
    update();
}

void NorvoIconCircle::setColour(const QColor& colour)
{
    // Compared with the target, not the colour on show, so a repeated request during a fade does
    // not restart it.
    if (colour == m_target)
        return;
    m_target = colour;
    NorvoMotion::run(m_fade, m_shown, colour);
}

QSize NorvoIconCircle::sizeHint() const
{
    return {m_size, m_size};
}

void NorvoIconCircle::paintEvent(QPaintEvent*)
{
    const Theme theme = ThemeController::current();
    const QColor ink = NorvoTint::inkOn(theme, m_shown);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, m_size, m_size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(NorvoTint::fillOn(theme, m_shown));
    painter.drawEllipse(circle);
    QPainterPath shape;
    shape.addEllipse(circle);
    QColor splash = ink;
    splash.setAlphaF(0.16f);
    // Painted between the fill and the ring, so the splash covers the tint but not the symbol.
    m_splash->paint(painter, shape, splash);
    QColor ring = ink;
    // setAlphaF() replaces the alpha, so the ink's own is multiplied in: an ink at 0.5 gives a
    // ring at 0.35.
    ring.setAlphaF(static_cast<float>(kRingOpacity * ink.alphaF()));
    painter.setPen(QPen(ring, kRingWidth));
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path; moving in by 0.75 keeps the whole ring inside the widget.
    const qreal half = kRingWidth / 2;
    painter.drawEllipse(circle.adjusted(half, half, -half, -half));

    // A size of 40 gives lround(20.8) = 21, and the offset 9.5 is rounded to 10 to start on a
    // whole unit.
    const int glyph = static_cast<int>(std::lround(m_size * kIconShare));
    painter.drawPixmap(QPointF(std::round((m_size - glyph) / 2.0), std::round((m_size - glyph) / 2.0)),
                       IconFont::pixmap(m_icon, ink, glyph, devicePixelRatioF()));
}

void NorvoIconCircle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_splash->press(event->position());
    QAbstractButton::mousePressEvent(event);
}

void NorvoIconCircle::mouseReleaseEvent(QMouseEvent* event)
{
    // Comes before the base call, which may emit clicked() to a slot that deletes this button.
    m_splash->release();
    QAbstractButton::mouseReleaseEvent(event);
}

} // namespace norvo
