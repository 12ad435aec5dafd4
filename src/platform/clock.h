#pragma once

#include <functional>

#include <QDateTime>

namespace norvo {

/** @brief The one source of "now", so that days, weeks and daily times can be tested. */
class Clock
{
public:
    static QDateTime now();
    static qint64 nowMicros();

    // Replaces the source of "now" until reset; tests only.
    static void setSource(std::function<QDateTime()> source);
    static void reset();

    /** @brief Sets a fixed or moving "now" for the lifetime of the object. */
    class Override
    {
    public:
        explicit Override(QDateTime fixed);
        explicit Override(std::function<QDateTime()> source);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;
    };
};

} // namespace norvo
