#pragma once

#include <functional>

#include <QString>
#include <QtGlobal>

#include <QCoroTask>

namespace norvo {

/** @brief One playback of one local media file: what audio and video players share. */
class MediaPlayer
{
public:
    using Listener = std::function<void()>;
    using ListenerId = int;

    virtual ~MediaPlayer() = default;

    // Loads the file. Completes with true once it is ready to play (its
    // duration is then known), false when it cannot be played; errorText()
    // says why. A player released while loading completes with false.
    virtual QCoro::Task<bool> open(QString path) = 0;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Pauses and goes back to the start.
    virtual void stop() = 0;
    virtual void seek(qint64 positionMs) = 0;
    // 0 (silent) to 1 (full); values outside are clamped.
    virtual void setVolume(double volume) = 0;
    virtual void setLooping(bool looping) = 0;

    virtual bool isReady() const = 0;
    virtual bool isPlaying() const = 0;
    // True after playback ran to the end without looping, until the next
    // play or seek.
    virtual bool isCompleted() const = 0;
    virtual bool isLooping() const = 0;
    virtual double volume() const = 0;
    // 0 until the file is loaded.
    virtual qint64 durationMs() const = 0;
    virtual qint64 positionMs() const = 0;
    // Empty unless loading or playback failed.
    virtual QString errorText() const = 0;

    // Called on the UI thread after any change of the values above,
    // including the position advancing while playing. A listener may remove
    // itself or release the player from inside the call.
    virtual ListenerId addListener(Listener listener) = 0;
    virtual void removeListener(ListenerId id) = 0;
};

} // namespace norvo
