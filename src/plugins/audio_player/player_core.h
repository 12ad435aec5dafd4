#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QAudioOutput>
#include <QFuture>
#include <QMediaPlayer>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QTimer>

namespace norvo::plugins {

// On Linux, makes Qt Multimedia use its GStreamer backend unless the user
// chose one: its FFmpeg backend crashes on machines without a sound device.
// Must run before the first player is made.
void preferGStreamerBackend();

/** @brief The Qt Multimedia playback that the audio and the video player plug-ins share. */
class PlayerCore : public QObject
{
    Q_OBJECT

public:
    using Listener = std::function<void()>;

    PlayerCore();
    ~PlayerCore() override;

    // Starts loading; the future finishes when the file is ready or failed,
    // and is cancelled when the core goes away first.
    QFuture<void> startOpening(const QString& path);

    void play();
    void pause();
    void stop();
    void seek(qint64 positionMs);
    void setVolume(double volume);
    void setLooping(bool looping);

    bool isReady() const { return m_ready; }
    bool isPlaying() const;
    bool isCompleted() const { return m_completed; }
    bool isLooping() const { return m_looping; }
    double volume() const;
    qint64 durationMs() const;
    qint64 positionMs() const;
    QString errorText() const { return m_error; }

    int addListener(Listener listener);
    void removeListener(int id);

    QMediaPlayer& mediaPlayer() { return m_player; }

private:
    void onStatusChanged(QMediaPlayer::MediaStatus status);
    void onError(QMediaPlayer::Error error, const QString& text);
    void finishOpening(bool ready, const QString& error);
    void scheduleNotify();
    void notifyListeners();

    QMediaPlayer m_player;
    QAudioOutput m_audio;
    std::optional<QPromise<void>> m_opening;
    QTimer m_openDeadline;
    QTimer m_notify;
    bool m_ready = false;
    bool m_completed = false;
    bool m_looping = false;
    QString m_error;
    std::map<int, Listener> m_listeners;
    int m_nextListenerId = 1;
};

} // namespace norvo::plugins
