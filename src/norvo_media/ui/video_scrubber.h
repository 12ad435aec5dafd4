#pragma once

#include <memory>

#include <QWidget>

namespace norvo {

class MediaPlayer;

/**
 * @brief The seek bar of the video editor and its crop page: a slider over
 * the player's length with the time on the left and the length on the
 * right; a drag seeks at most every 150 ms and once more where it ends.
 */
class VideoScrubber : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSeekEveryMs = 150;

    // `player` is not owned and must outlive the scrubber. `light`: the
    // theme's colours, for a normal page; otherwise the look for a black page.
    VideoScrubber(MediaPlayer* player, bool light, QWidget* parent = nullptr);
    ~VideoScrubber() override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace norvo
