#pragma once

#include <memory>

#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QWidget>

#include "norvo_video_editor/services/video_edit.h"

namespace norvo {

class VideoPlayer;

// Maps a decoded frame of `frame` size onto `target` the way the finished
// file will show it: turned by the file's own tag (`tagDegrees`, clockwise),
// then mirrored, turned and cropped as `shape` says, the crop filling
// `target`. The same order as FFmpeg's filter chain, which is what makes
// the preview a promise.
QTransform shapeTransform(QSizeF frame, int tagDegrees, const VideoShape& shape, QRectF target);

// The largest box of `aspect` (width over height) centred in `room`.
QRect fitAspect(const QRect& room, double aspect);

/**
 * @brief The player's live picture, mirrored, turned and cropped as the
 * edited video will be; the editor, its shape dialogs and its crop page all
 * show it. Stretches the shown part over the whole widget: the parent gives
 * it the shown aspect.
 */
class ShapedPicture : public QWidget
{
    Q_OBJECT
public:
    // The player is shared; the picture stops listening when either goes.
    ShapedPicture(std::shared_ptr<VideoPlayer> player, VideoShape shape, QWidget* parent = nullptr);
    ~ShapedPicture() override;

    void setShape(const VideoShape& shape);
    const VideoShape& shape() const { return m_shape; }
    // The turn the player leaves to the painter (a "rotate" tag).
    void setTagDegrees(int degrees);
    void setCornerRadius(qreal radius);

    // Frames painted so far (a frame painted twice counts once).
    qint64 paintedFrames() const { return m_painted; }

Q_SIGNALS:
    // A new frame of the video reached the screen.
    void framePainted();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::weak_ptr<VideoPlayer> m_player;
    int m_listener = -1;
    VideoShape m_shape;
    int m_tagDegrees = 0;
    qreal m_radius = 0;
    qint64 m_painted = 0;
    qint64 m_lastKey = 0;
};

} // namespace norvo
