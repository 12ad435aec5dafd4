#pragma once

#include <memory>

#include <QWidget>

#include "norvo_video_editor/services/video_edit.h"

namespace norvo {

class ShapedPicture;
class VideoPlayer;

namespace video_edit {

class TextsLayer;

/**
 * @brief The editor's picture area: the shaped live picture in a centred box
 * at the shown aspect, the play button while paused, and the texts over it.
 */
class EditPicture : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPlayRadius = 28;
    static constexpr int kPlayIcon = 32;

    EditPicture(std::shared_ptr<VideoPlayer> player, QWidget* parent = nullptr);

    // The aspect of the video as the player shows it, before the shape.
    void setVideoAspect(double aspect);
    void setShape(const VideoShape& shape);
    void setPlaying(bool playing);

    ShapedPicture* picture() const { return m_picture; }
    TextsLayer* texts() const { return m_texts; }
    // The box the picture takes, in this widget.
    QRect box() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layOut();

    double m_videoAspect = 16.0 / 9.0;
    VideoShape m_shape;
    ShapedPicture* m_picture;
    QWidget* m_play;
    TextsLayer* m_texts;
};

} // namespace video_edit
} // namespace norvo
