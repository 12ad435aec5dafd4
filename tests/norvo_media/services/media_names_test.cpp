#include <QDateTime>

#include <gtest/gtest.h>

#include "norvo_media/services/media_names.h"
#include "platform/clock.h"
#include "platform/failing_writes.h"

namespace norvo {
namespace {

// 5 March 2024, 09:07:03 local time: every field but the year needs its pad.
const QDateTime kSaved(QDate(2024, 3, 5), QTime(9, 7, 3));

TEST(MediaNamesTest, CleanNames)
{
    const Clock::Override now(kSaved);
    struct Case
    {
        const char* path;
        const char* kind;
        QString expected;
    } cases[] = {
        // The editors' work files lose the stamps in front of the real name.
        {"/tmp/camera/1709625600000_IMG_1.jpg", "photo", QStringLiteral("IMG_1.jpg")},
        {"/tmp/camera/1709625600000_1709625600001_clip.mp4", "video", QStringLiteral("clip.mp4")},
        {"C:\\Users\\me\\camera\\1709625600000_IMG_1.jpg", "photo", QStringLiteral("IMG_1.jpg")},
        {"C:\\Users/me\\mixed/trip.png", "photo", QStringLiteral("trip.png")},
        // A video work file: "-" after the digits, so it is kept whole.
        {"/tmp/camera/1709625600000-3.mp4", "video", QStringLiteral("1709625600000-3.mp4")},
        // Nothing but digits, or nothing at all, is named by the moment.
        {"/tmp/camera/1709625600000.jpg", "photo", QStringLiteral("IMG_20240305_090703.jpg")},
        {"/tmp/camera/1709625600000", "video", QStringLiteral("VID_20240305_090703.mp4")},
        {"/recordings/12345", "audio", QStringLiteral("REC_20240305_090703.m4a")},
        {"/x/1709625600000_1709625600001_42.jpg", "photo",
         QStringLiteral("IMG_20240305_090703.jpg")},
        {"/x/1234567890_", "photo", QStringLiteral("IMG_20240305_090703.jpg")},
        {"/x/", "video", QStringLiteral("VID_20240305_090703.mp4")},
        // A leading dot is part of the name; it never starts an extension.
        {"/x/.hidden", "photo", QStringLiteral(".hidden.jpg")},
        {"/x/1234567890_.png", "photo", QStringLiteral(".png.jpg")},
        // Nine digits are too few to be a stamp.
        {"/x/123456789_a.jpg", "photo", QStringLiteral("123456789_a.jpg")},
        // The stamp counts only at the start, and only ASCII digits.
        {"/x/a_1234567890_b.jpg", "photo", QStringLiteral("a_1234567890_b.jpg")},
        {"/x/\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0660_a.jpg", "photo",
         QStringLiteral("\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669\u0660_a.jpg")},
        // No extension: the kind gives one.
        {"/x/holiday", "video", QStringLiteral("holiday.mp4")},
        {"/x/voice", "audio", QStringLiteral("voice.m4a")},
        {"/x/scan", "photo", QStringLiteral("scan.jpg")},
        {"/x/clip.", "video", QStringLiteral("clip.mp4")},
        {"/x/archive.tar.gz", "photo", QStringLiteral("archive.tar.gz")},
        // A line break does not make digits "only digits".
        {"/x/12\n", "photo", QStringLiteral("12\n.jpg")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(MediaNames::clean(QString::fromUtf8(c.path), QString::fromLatin1(c.kind)),
                  c.expected);
    }
}

TEST(MediaNamesTest, StampPadsEveryFieldButTheYear)
{
    struct Case
    {
        QDateTime time;
        QString expected;
    } cases[] = {
        {kSaved, QStringLiteral("20240305_090703")},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), QStringLiteral("20241231_235959")},
        {QDateTime(QDate(2026, 1, 1), QTime(0, 0, 0)), QStringLiteral("20260101_000000")},
        {QDateTime(QDate(987, 6, 7), QTime(8, 9, 1)), QStringLiteral("9870607_080901")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EXPECT_EQ(MediaNames::stamp(c.time), c.expected);
    }
}

TEST(MediaNamesTest, StampIsWrittenInLocalTime)
{
    const QDateTime local(QDate(2024, 3, 5), QTime(9, 7, 3));
    EXPECT_EQ(MediaNames::stamp(local.toUTC()), QStringLiteral("20240305_090703"));
}

} // namespace
} // namespace norvo
