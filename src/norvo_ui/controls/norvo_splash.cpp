/*
 * Keeps the state of a press highlight and draws it on behalf of another widget. Two animations
 * write the circle's growth and its fade and ask the owner to repaint; paint() turns them into
 * radius and opacity. A fade starts from release() when a press() came before it.
 */
#include "norvo_ui/controls/norvo_splash.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "norvo_ui/controls/norvo_motion.h"

namespace norvo {

namespace {
// The growth is quick enough to show under a short tap; the fade outlasts it a little.
constexpr int kGrowMs = 220;
constexpr int kFadeMs = 260;
} // namespace

NorvoSplash::NorvoSplash(QWidget* owner)
    : QObject(owner)
    , m_owner(owner)
{
    m_growth.setDuration(kGrowMs);
    m_growth.setEasingCurve(QEasingCurve::OutCubic);
    m_fading.setDuration(kFadeMs);
    connect(&m_growth, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_grow = v.toReal();
        m_owner->update();
    });
    connect(&m_fading, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_fade = v.toReal();
        m_owner->update();
    });
}

void NorvoSplash::press(const QPointF& at)
{
    m_at = at;
    m_held = true;
    // An earlier tap may still be fading and would go on lowering the opacity of the new circle.
    m_fading.stop();
    m_fade = 1.0;
    NorvoMotion::run(m_growth, 0.0, 1.0);
}

void NorvoSplash::release()
{
    // Owners may forward a release whose press they did not forward, such as one from the right
    // button. It is dropped here so that it starts no fade.
    if (!m_held)
        return;
    m_held = false;
    // The growth is left running, so a short tap still spreads while it fades.
    NorvoMotion::run(m_fading, m_fade, 0.0);
}

void NorvoSplash::setHovered(bool hovered)
{
    m_hovered = hovered;
    m_owner->update();
}

void NorvoSplash::paint(QPainter& painter, const QPainterPath& shape, const QColor& ink) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    if (m_hovered && m_owner->isEnabled()) {
        QColor hover = ink;
        // Half the ink's alpha: ink at 0.10 gives a hover layer of 0.05.
        hover.setAlphaF(ink.alphaF() * 0.5f);
        painter.setBrush(hover);
        painter.drawPath(shape);
    }
    if (m_fade > 0 && m_grow > 0) {
        const QRectF bounds = shape.boundingRect();
        // Far enough to reach the farthest corner from the press point.
        const qreal far = std::max({QLineF(m_at, bounds.topLeft()).length(), QLineF(m_at, bounds.topRight()).length(),
                                    QLineF(m_at, bounds.bottomLeft()).length(),
                                    QLineF(m_at, bounds.bottomRight()).length()});
        QColor splash = ink;
        splash.setAlphaF(static_cast<float>(ink.alphaF() * m_fade));
        painter.setBrush(splash);
        // Pressed at (20, 20) in a 100 by 40 shape, the farthest corner is about 82.5 away, so
        // half growth gives a radius of about 41.
        const qreal r = far * m_grow;
        painter.drawEllipse(m_at, r, r);
    }
    painter.restore();
}

} // namespace norvo
