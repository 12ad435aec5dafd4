/*
 * Draws a round, fixed-size arrow whose chevron rotates between 0 and 180 degrees. setOpen()
 * stores the new flag and hands the turn to NorvoMotion; the animation's value changes write
 * m_angle and ask for a repaint, and paintEvent() draws at whatever angle it finds.
 */
#include "norvo_ui/controls/norvo_fold_arrow.h"

#include <cmath>

#include <QPainter>

#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/norvo_colors.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

NorvoFoldArrow::NorvoFoldArrow(bool open, int size, QWidget* parent)
    : QWidget(parent)
    , m_open(open)
    , m_size(size)
    , m_angle(open ? 180 : 0)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size, size);
    m_turn.setDuration(kTurnMs);
    m_turn.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_angle = v.toReal();
        update();
    });
}

void NorvoFoldArrow::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    // Starts from the angle on show, so a reversal halfway, say at 90 degrees, turns back from
    // there without a jump.
    NorvoMotion::run(m_turn, m_angle, open ? 180.0 : 0.0);
}

QSize NorvoFoldArrow::sizeHint() const
{
    return {m_size, m_size};
}

void NorvoFoldArrow::paintEvent(QPaintEvent*)
{
    const Theme theme = ThemeController::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = NorvoColors::accent();
    ring.setAlphaF(0.6f);
    painter.setPen(QPen(ring, 1.5));
    painter.setBrush(theme.scheme.surface);
    // Inset by half the stroke so the ring is not cut by the widget's edge.
    painter.drawEllipse(QRectF(0.75, 0.75, m_size - 1.5, m_size - 1.5));

    // The default size of 34 gives lround(23.8) = 24.
    const int glyph = static_cast<int>(std::lround(m_size * 0.7));
    const QPixmap chevron =
        IconFont::pixmap(QStringLiteral("expand_more"), theme.scheme.onSurfaceVariant, glyph, devicePixelRatioF());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the centre before the rotation, so the chevron spins in place instead of
    // swinging round the corner.
    painter.translate(m_size / 2.0, m_size / 2.0);
    painter.rotate(m_angle);
    painter.drawPixmap(QPointF(-glyph / 2.0, -glyph / 2.0), chevron);
}

} // namespace norvo
