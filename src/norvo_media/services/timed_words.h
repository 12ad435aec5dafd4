#pragma once

#include <chrono>
#include <optional>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace norvo {

/** @brief One timed caption line: a text shown from a start to an end time. */
struct TimedWords
{
    std::chrono::microseconds start{0};
    std::chrono::microseconds end{0};
    QString text;

    // {"start": ms, "end": ms, "text": ...}: whole milliseconds, the
    // remainder of the microseconds dropped.
    QJsonObject toJson() const;
    // None unless "start" and "end" are whole numbers and "text" a text.
    static std::optional<TimedWords> fromJson(const QJsonValue& value);

    bool operator==(const TimedWords&) const = default;
};

} // namespace norvo
