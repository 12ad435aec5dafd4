/*
 * Paints a player's current frame the way the edited video will look. A frame listener asks for a
 * repaint; paintEvent then takes the frame from the player, gets a single matrix from
 * shapeTransform and draws through it. The player is held weakly, and the widget stays black while
 * there is no player or no frame. fitAspect is separate arithmetic for placing a box of a given
 * aspect.
 */
#include "norvo_video_editor/ui/shaped_picture.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include <norvo/services/video_player.h>

namespace norvo {

namespace {

// Clockwise quarter turns of a picture of `size`, as a map into the turned picture.
QTransform quarterTurns(QSizeF size, int quarters)
{
    const qreal w = size.width();
    const qreal h = size.height();
    // A bare rotation would land at negative coordinates; the last two numbers shift the picture
    // back to start at (0, 0). One turn of a 1920x1080 frame sends its top left corner to (1080,
    // 0), the top right of the turned picture.
    switch (quarters & 3) {
    case 1:
        return QTransform(0, 1, -1, 0, h, 0);
    case 2:
        return QTransform(-1, 0, 0, -1, w, h);
    case 3:
        return QTransform(0, -1, 1, 0, 0, w);
    default:
        return QTransform();
    }
}

QSizeF turnedSize(QSizeF size, int quarters)
{
    return (quarters & 1) ? size.transposed() : size;
}

} // namespace

QTransform shapeTransform(QSizeF frame, int tagDegrees, const VideoShape& shape, QRectF target)
{
    // Negative tags wrap into 0 to 3: -90 gives -1, which becomes 3.
    const int tagQuarters = ((tagDegrees / 90) % 4 + 4) % 4;
    // Qt applies the left factor first, so each *= below adds a later step, and its size must be
    // the one the earlier steps left.
    QTransform t = quarterTurns(frame, tagQuarters);
    const QSizeF upright = turnedSize(frame, tagQuarters);
    if (shape.mirror == Mirror::selfie)
        t *= QTransform(-1, 0, 0, 1, upright.width(), 0);
    else if (shape.mirror == Mirror::vertical)
        t *= QTransform(1, 0, 0, -1, 0, upright.height());
    t *= quarterTurns(upright, shape.turns);
    const QSizeF turned = turnedSize(upright, shape.turns);
    const QRectF fractions = shape.crop.value_or(QRectF(0, 0, 1, 1));
    const QRectF cut(fractions.left() * turned.width(), fractions.top() * turned.height(),
                     fractions.width() * turned.width(), fractions.height() * turned.height());
    // An empty crop would divide by zero below, so the result stays unscaled and target is not
    // used.
    if (cut.width() <= 0 || cut.height() <= 0)
        return t;
    t *= QTransform::fromTranslate(-cut.left(), -cut.top());
    t *= QTransform::fromScale(target.width() / cut.width(), target.height() / cut.height());
    t *= QTransform::fromTranslate(target.left(), target.top());
    return t;
}

QRect fitAspect(const QRect& room, double aspect)
{
    if (room.isEmpty() || aspect <= 0)
        return {};
    int w = room.width();
    int h = int(std::round(w / aspect));
    // A 400x300 room with aspect 1 first gives a height of 400, too tall, so the box becomes
    // 300x300, 50 from the left.
    if (h > room.height()) {
        h = room.height();
        w = int(std::round(h * aspect));
    }
    return QRect(room.left() + (room.width() - w) / 2, room.top() + (room.height() - h) / 2, w, h);
}

ShapedPicture::ShapedPicture(std::shared_ptr<VideoPlayer> player, VideoShape shape, QWidget* parent)
    : QWidget(parent), m_player(player), m_shape(std::move(shape))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (player)
        m_listener = player->addFrameListener([this] { update(); });
}

ShapedPicture::~ShapedPicture()
{
    if (std::shared_ptr<VideoPlayer> player = m_player.lock(); player && m_listener >= 0)
        player->removeFrameListener(m_listener);
}

void ShapedPicture::setShape(const VideoShape& shape)
{
    if (shape == m_shape)
        return;
    m_shape = shape;
    update();
}

void ShapedPicture::setTagDegrees(int degrees)
{
    m_tagDegrees = degrees;
    update();
}

void ShapedPicture::setCornerRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void ShapedPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF area = rect();
    if (m_radius > 0) {
        // The corners outside the rounding show the parent's background.
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath round;
        round.addRoundedRect(area, m_radius, m_radius);
        painter.setClipPath(round);
    }
    painter.fillRect(area, Qt::black);
    const std::shared_ptr<VideoPlayer> player = m_player.lock();
    const QImage frame = player ? player->currentFrame() : QImage();
    if (frame.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(shapeTransform(frame.size(), m_tagDegrees, m_shape, area), true);
    painter.drawImage(QPointF(0, 0), frame);
    // A repaint of the same image finds the same cacheKey and is not counted again.
    if (frame.cacheKey() != m_lastKey) {
        m_lastKey = frame.cacheKey();
        ++m_painted;
        Q_EMIT framePainted();
    }
}

} // namespace norvo
