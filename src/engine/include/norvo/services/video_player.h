#pragma once

#include <memory>

#include <QImage>
#include <QSize>

#include <norvo/services/media_player.h>

namespace norvo {

/** @brief Plays one local video file and hands its frames to whoever paints them. */
class VideoPlayer : public MediaPlayer
{
public:
    // The picture on screen now, turned as the file's display matrix says
    // (a "rotate" tag alone is not applied: see MediaStream::tagTurn), for a
    // widget to paint mirrored and turned further as it likes. Null before
    // the first frame arrives.
    virtual QImage currentFrame() const = 0;
    // The size of that picture; empty until known.
    virtual QSize videoSize() const = 0;

    // Called on the UI thread whenever a new frame replaced the current one.
    virtual ListenerId addFrameListener(Listener listener) = 0;
    virtual void removeFrameListener(ListenerId id) = 0;
};

/** @brief Makes video players; each screen owns the players it makes. */
class VideoPlayerFactory
{
public:
    static constexpr const char* kServiceName = "norvo.video_player/1";

    virtual ~VideoPlayerFactory() = default;
    virtual std::unique_ptr<VideoPlayer> create() = 0;
};

} // namespace norvo
