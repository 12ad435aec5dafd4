/*
 * Turns one caption line into a JSON object and back, with microseconds in memory and whole
 * milliseconds in the JSON. fromJson checks each field before it builds a value, so the caller
 * gets a complete line or none.
 */
#include "norvo_media/services/timed_words.h"

#include <QMetaType>
#include <QVariant>

namespace norvo {

namespace {

// A number read from JSON text keeps whether it was written with a decimal
// point: 1000 is whole, 1000.0 is not, though both compare equal.
std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    const QVariant number = value.toVariant();
    const int type = number.typeId();
    if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong)
        return number.toLongLong();
    return std::nullopt;
}

} // namespace

QJsonObject TimedWords::toJson() const
{
    QJsonObject object;
    // 1234567 microseconds go out as 1234, so a line read back equals the original only when its
    // times were whole milliseconds.
    object.insert(QStringLiteral("start"), qint64(start.count() / 1000));
    object.insert(QStringLiteral("end"), qint64(end.count() / 1000));
    object.insert(QStringLiteral("text"), text);
    return object;
}

std::optional<TimedWords> TimedWords::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<qint64> start = wholeNumber(object.value(QStringLiteral("start")));
    const std::optional<qint64> end = wholeNumber(object.value(QStringLiteral("end")));
    const QJsonValue text = object.value(QStringLiteral("text"));
    // A missing key reads as an undefined value and is turned down here just like one of the wrong
    // type.
    if (!start || !end || !text.isString())
        return std::nullopt;
    return TimedWords{std::chrono::milliseconds(*start), std::chrono::milliseconds(*end),
                      text.toString()};
}

} // namespace norvo
