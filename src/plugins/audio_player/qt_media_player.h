/*
 * Adapts PlayerCore to whichever player interface is given as the template argument. Calls are
 * forwarded to the core this object owns, while open turns the core's loading future into a
 * coroutine with a yes or no result. The interface must declare Listener, ListenerId and the
 * methods overridden here.
 */
#pragma once

#include <memory>

#include <QFuture>
#include <QPointer>

#include <QCoroFuture>
#include <QCoroTask>

#include "player_core.h"

namespace norvo::plugins {

/** @brief Implements a player interface (audio or video) on a PlayerCore. */
template <typename Interface> class QtMediaPlayer : public Interface
{
public:
    using typename Interface::Listener;
    using typename Interface::ListenerId;

    QCoro::Task<bool> open(QString path) override
    {
        QFuture<void> loaded = m_core->startOpening(path);
        // The player may be released while the file loads; the future is
        // then cancelled and only the guard may be looked at.
        QPointer<PlayerCore> core = m_core.get();
        co_await loaded;
        if (!core || loaded.isCanceled())
            co_return false;
        // The future also finishes when loading fails, so its end alone proves nothing: a missing
        // file finishes it with isReady() false, and errorText() has the reason.
        co_return core->isReady();
    }

    void play() override { m_core->play(); }
    void pause() override { m_core->pause(); }
    void stop() override { m_core->stop(); }
    void seek(qint64 positionMs) override { m_core->seek(positionMs); }
    void setVolume(double volume) override { m_core->setVolume(volume); }
    void setLooping(bool looping) override { m_core->setLooping(looping); }

    bool isReady() const override { return m_core->isReady(); }
    bool isPlaying() const override { return m_core->isPlaying(); }
    bool isCompleted() const override { return m_core->isCompleted(); }
    bool isLooping() const override { return m_core->isLooping(); }
    double volume() const override { return m_core->volume(); }
    qint64 durationMs() const override { return m_core->durationMs(); }
    qint64 positionMs() const override { return m_core->positionMs(); }
    QString errorText() const override { return m_core->errorText(); }

    ListenerId addListener(Listener listener) override
    {
        return m_core->addListener(std::move(listener));
    }
    void removeListener(ListenerId id) override { m_core->removeListener(id); }

protected:
    PlayerCore& core() { return *m_core; }

private:
    // Sole owner of the core. Destroying it during a load destroys the unfinished promise, which
    // cancels the future that open awaits.
    std::unique_ptr<PlayerCore> m_core = std::make_unique<PlayerCore>();
};

} // namespace norvo::plugins
