#include "player_core.h"

#include <algorithm>
#include <vector>

#include <QFileInfo>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QUrl>

namespace norvo::plugins {

namespace {

// GStreamer prerolls a local file in well under a second; a file that takes
// longer than this is stuck in a pipeline that will never report.
constexpr int kOpenDeadlineMs = 20000;

} // namespace

void preferGStreamerBackend()
{
#ifdef Q_OS_LINUX
    if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "gstreamer");
#endif
}

PlayerCore::PlayerCore()
{
    m_player.setAudioOutput(&m_audio);
    m_openDeadline.setSingleShot(true);
    m_openDeadline.setInterval(kOpenDeadlineMs);
    connect(&m_openDeadline, &QTimer::timeout, this,
            [this] { finishOpening(false, QStringLiteral("the file did not load in time")); });

    // Listeners run from the event loop, never from inside a Qt Multimedia
    // signal: a listener may release the player, and the backend code that
    // emitted the signal would then continue on a destroyed object. The
    // zero timer also folds a burst of changes into one call.
    m_notify.setSingleShot(true);
    m_notify.setInterval(0);
    connect(&m_notify, &QTimer::timeout, this, &PlayerCore::notifyListeners);

    connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, &PlayerCore::onStatusChanged);
    connect(&m_player, &QMediaPlayer::errorOccurred, this, &PlayerCore::onError);
    connect(&m_player, &QMediaPlayer::positionChanged, this, &PlayerCore::scheduleNotify);
    connect(&m_player, &QMediaPlayer::durationChanged, this, &PlayerCore::scheduleNotify);
    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &PlayerCore::scheduleNotify);
    connect(&m_audio, &QAudioOutput::volumeChanged, this, &PlayerCore::scheduleNotify);
}

PlayerCore::~PlayerCore()
{
    // Stop before the members go: the pipeline may still deliver to the
    // audio output and the video sink while it winds down.
    m_player.stop();
    m_player.setSource({});
}

QFuture<void> PlayerCore::startOpening(const QString& path)
{
    // A second open supersedes the first, whose waiter learns it failed.
    finishOpening(false, QStringLiteral("another file was opened"));

    m_ready = false;
    m_completed = false;
    m_error.clear();
    // Without a sound device (no sound server answering, a headless box) a
    // video's audio sink can fail the whole file now and then with
    // "Internal data stream error": the picture is then shown without sound.
    // A song needs its output: without one it cannot play at all.
    const bool silentVideo = m_player.videoSink() && QMediaDevices::audioOutputs().isEmpty();
    m_player.setAudioOutput(silentVideo ? nullptr : &m_audio);
    m_opening.emplace();
    m_opening->start();
    QFuture<void> future = m_opening->future();

    if (!QFileInfo(path).isFile()) {
        finishOpening(false, QStringLiteral("no such file: ") + path);
        return future;
    }
    m_openDeadline.start();
    m_player.setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    return future;
}

void PlayerCore::finishOpening(bool ready, const QString& error)
{
    if (!m_opening)
        return;
    m_openDeadline.stop();
    m_ready = ready;
    if (!ready)
        m_error = error;
    // Take the promise out before finishing it: finishing may resume the
    // waiting coroutine, which may open again.
    QPromise<void> promise = std::move(*m_opening);
    m_opening.reset();
    promise.finish();
    scheduleNotify();
}

void PlayerCore::onStatusChanged(QMediaPlayer::MediaStatus status)
{
    switch (status) {
    case QMediaPlayer::LoadedMedia:
        finishOpening(true, {});
        break;
    case QMediaPlayer::InvalidMedia:
        finishOpening(false, m_player.errorString().isEmpty()
                                 ? QStringLiteral("the file is not playable media")
                                 : m_player.errorString());
        break;
    case QMediaPlayer::EndOfMedia:
        if (m_looping) {
            m_player.setPosition(0);
            m_player.play();
        } else {
            m_completed = true;
        }
        break;
    default:
        break;
    }
    scheduleNotify();
}

void PlayerCore::onError(QMediaPlayer::Error error, const QString& text)
{
    if (error == QMediaPlayer::NoError)
        return;
    const QString message = text.isEmpty() ? QStringLiteral("playback failed") : text;
    if (m_opening)
        finishOpening(false, message);
    else
        m_error = message;
    scheduleNotify();
}

void PlayerCore::play()
{
    m_completed = false;
    m_player.play();
}

void PlayerCore::pause()
{
    m_player.pause();
}

void PlayerCore::stop()
{
    m_completed = false;
    m_player.stop();
    scheduleNotify();
}

void PlayerCore::seek(qint64 positionMs)
{
    m_completed = false;
    m_player.setPosition(std::max<qint64>(0, positionMs));
    scheduleNotify();
}

void PlayerCore::setVolume(double volume)
{
    m_audio.setVolume(static_cast<float>(std::clamp(volume, 0.0, 1.0)));
}

void PlayerCore::setLooping(bool looping)
{
    if (m_looping == looping)
        return;
    m_looping = looping;
    scheduleNotify();
}

bool PlayerCore::isPlaying() const
{
    return m_player.playbackState() == QMediaPlayer::PlayingState;
}

double PlayerCore::volume() const
{
    return m_audio.volume();
}

qint64 PlayerCore::durationMs() const
{
    return m_ready ? m_player.duration() : 0;
}

qint64 PlayerCore::positionMs() const
{
    return m_player.position();
}

int PlayerCore::addListener(Listener listener)
{
    const int id = m_nextListenerId++;
    m_listeners.emplace(id, std::move(listener));
    return id;
}

void PlayerCore::removeListener(int id)
{
    m_listeners.erase(id);
}

void PlayerCore::scheduleNotify()
{
    if (!m_notify.isActive())
        m_notify.start();
}

void PlayerCore::notifyListeners()
{
    std::vector<int> ids;
    ids.reserve(m_listeners.size());
    for (const auto& entry : m_listeners)
        ids.push_back(entry.first);
    QPointer<PlayerCore> alive(this);
    for (int id : ids) {
        // An earlier listener may have removed this one or released us.
        if (!alive)
            return;
        auto it = m_listeners.find(id);
        if (it == m_listeners.end())
            continue;
        Listener listener = it->second;
        listener();
    }
}

} // namespace norvo::plugins
