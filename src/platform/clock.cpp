/*
 * Answers every "now" from one process-wide replaceable function, falling back to the system clock
 * while it is empty.
 */
#include "platform/clock.h"

namespace norvo {

namespace {
std::function<QDateTime()>& source()
{
    static std::function<QDateTime()> s;
    return s;
}
} // namespace

QDateTime Clock::now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

qint64 Clock::nowMicros()
{
    // Whole milliseconds times 1000: 5 ms gives 5000.
    if (source())
        return source()().toMSecsSinceEpoch() * 1000;
    return QDateTime::currentDateTimeUtc().toMSecsSinceEpoch() * 1000;
}

void Clock::setSource(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

void Clock::reset()
{
    source() = nullptr;
}

Clock::Override::Override(QDateTime fixed)
{
    setSource([fixed] { return fixed; });
}

Clock::Override::Override(std::function<QDateTime()> s)
{
    setSource(std::move(s));
}

// Clears the source instead of restoring an earlier one, so Overrides do not nest.
Clock::Override::~Override()
{
    reset();
}

} // namespace norvo
