#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

#include "norvo_media/services/media_library.h"

namespace norvo {

class VideoPlayer;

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

Q_SIGNALS:
    // The player became ready, or the video was found unplayable.
    void started();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LibraryItem m_item;
    MediaLibrary& m_library;
    QWidget* m_placeholder;
    Fit m_fit;
    std::unique_ptr<VideoPlayer> m_player;
    bool m_failed = false;
    std::optional<double> m_scrub;
};

} // namespace norvo
