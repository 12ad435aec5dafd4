#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "norvo_media/services/media_library.h"

class QAbstractButton;
class QLabel;

namespace norvo {

class VideoPlayer;

namespace filer_video {
class RoundButton;
class SeekBar;
class Spinner;
} // namespace filer_video

/**
 * @brief An inline player of a library video: it starts muted and looping,
 * with play/pause, mute and a seek bar over the picture, and shows the
 * placeholder until the video is ready.
 */
class FilerVideo : public QWidget
{
    Q_OBJECT
public:
    // How the picture fills the area: whole inside it, or covering it.
    enum class Fit { contain, cover };

    // Takes the placeholder as a child; it stays visible until the player is ready.
    FilerVideo(LibraryItem item, MediaLibrary& library, QWidget* placeholder, Fit fit,
               QWidget* parent = nullptr);
    ~FilerVideo() override;

    // A duration as "mm:ss", or "h:mm:ss" from one hour on.
    static QString fmt(qint64 ms);

    const LibraryItem& item() const { return m_item; }
    Fit fit() const { return m_fit; }
    QWidget* placeholder() const { return m_placeholder; }

    // The player once it is ready; null before and when the video cannot play.
    VideoPlayer* player() const { return m_player.get(); }
    // The video has no local file or cannot be played.
    bool hasFailed() const { return m_failed; }

    // The controls over the picture, for the hints and for tests.
    QAbstractButton* muteButton() const;
    QAbstractButton* playButton() const;
    QWidget* seekBar() const;
    // The seek bar's two times ("00:12" and "01:15").
    QString positionText() const;
    QString durationText() const;

Q_SIGNALS:
    // The player became ready, or the video was found unplayable.
    void started();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> start();
    void fail();
    void changed();
    void togglePlay();
    void toggleMute();
    void scrubStart(double value);
    void scrubUpdate(double value);
    void scrubEnd(double value);
    double positionFraction() const;
    void layOut();
    void release();

    LibraryItem m_item;
    MediaLibrary& m_library;
    QWidget* m_placeholder;
    Fit m_fit;
    std::unique_ptr<VideoPlayer> m_player;
    int m_listener = -1;
    int m_frameListener = -1;
    // Degrees clockwise the player's frames are still to be turned when painted.
    int m_tagTurn = 0;
    bool m_failed = false;
    // Where the user holds the seek bar (0..1) while dragging it.
    std::optional<double> m_scrub;

    filer_video::Spinner* m_spinner;
    QLabel* m_failedIcon;
    filer_video::RoundButton* m_mute;
    filer_video::RoundButton* m_play;
    filer_video::SeekBar* m_seek;
};

} // namespace norvo
