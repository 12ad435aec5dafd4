#pragma once

#include <chrono>

#include <QAbstractAnimation>

namespace norvo::test {

/** @brief The time of every animation in the process, moved by the test instead of the wall clock.
 *
 * While one exists, animations advance only when the test moves it on, and
 * by exactly that much: what an animation shows after a given time is the
 * same on a quick machine and on a busy one. It counts from when the first
 * animation starts running (`isRunning()`), which is an event or two after
 * `start()`. */
class AnimationClock : public QAnimationDriver
{
public:
    AnimationClock() { install(); }
    ~AnimationClock() override { uninstall(); }
    AnimationClock(const AnimationClock&) = delete;
    AnimationClock& operator=(const AnimationClock&) = delete;

    void moveOn(std::chrono::milliseconds by)
    {
        m_elapsed += by.count();
        advance();
    }

    qint64 elapsed() const override { return m_elapsed; }

protected:
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};

} // namespace norvo::test
