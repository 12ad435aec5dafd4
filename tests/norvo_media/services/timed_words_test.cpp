/*
 * Checks the JSON form of TimedWords in both directions: times go out as whole milliseconds, a
 * written value reads back equal, and input of the wrong shape gives no value at all. Most reading
 * cases go through a small parser that insists on valid JSON.
 */
#include <chrono>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "norvo_media/services/timed_words.h"
#include "platform/failing_writes.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

// Throws on a syntax error, because a typo in a case would otherwise pass for an input that
// fromJson() rightly refuses.
QJsonValue parsed(const char* json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("bad test JSON: " + std::string(json));
    return document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
}

TEST(TimedWordsTest, IsWrittenInWholeMilliseconds)
{
    const TimedWords hi{1500ms, 2250ms, QStringLiteral("Hi")};
    // QJsonObject keeps its keys sorted, which is why "end" comes before "start".
    EXPECT_EQ(QJsonDocument(hi.toJson()).toJson(QJsonDocument::Compact),
              QByteArray(R"({"end":2250,"start":1500,"text":"Hi"})"));

    // What is left below a millisecond is dropped, never rounded up.
    const TimedWords fine{1500999us, 2250001us, QStringLiteral("Hi")};
    EXPECT_EQ(fine.toJson(), hi.toJson());
}

TEST(TimedWordsTest, ReadsBackWhatItWrote)
{
    const TimedWords words{61000ms, 62500ms, QStringLiteral("Zwei W\u00f6rter \u2026")};
    const QByteArray text = QJsonDocument(words.toJson()).toJson();
    EXPECT_EQ(TimedWords::fromJson(QJsonDocument::fromJson(text).object()), words);
}

TEST(TimedWordsTest, ReadsOnlyWholeNumbersAndAText)
{
    // Zero times and an empty text are values, not missing ones. A number is judged by its value:
    // 25e-1 has no decimal point but is 2.5, so it is refused.
    struct Case
    {
        const char* json;
        std::optional<TimedWords> expected;
    } cases[] = {
        {R"({"start": 1000, "end": 2000, "text": "a"})",
         TimedWords{1000ms, 2000ms, QStringLiteral("a")}},
        {R"({"text": "", "end": 0, "start": 0})", TimedWords{0ms, 0ms, QString()}},
        {R"({"start": 1000.25, "end": 2000, "text": "a"})", std::nullopt},
        {R"({"start": 1000, "end": 2000.5, "text": "a"})", std::nullopt},
        {R"({"start": 1000, "end": 25e-1, "text": "a"})", std::nullopt},
        {R"({"start": "1000", "end": 2000, "text": "a"})", std::nullopt},
        {R"({"start": 1000, "end": 2000, "text": 7})", std::nullopt},
        {R"({"start": 1000, "end": 2000})", std::nullopt},
        {R"({"end": 2000, "text": "a"})", std::nullopt},
        {R"({"start": null, "end": 2000, "text": "a"})", std::nullopt},
        {R"([1000, 2000, "a"])", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(TimedWords::fromJson(parsed(c.json)), c.expected);
    }
    // parsed() returns only objects and arrays, so a bare string has to be built by hand.
    EXPECT_EQ(TimedWords::fromJson(QJsonValue(QStringLiteral("text"))), std::nullopt);
}

} // namespace
} // namespace norvo
