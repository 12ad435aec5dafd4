/*
 * Checks the small platform helpers one at a time: time text, the clock, method channels, folders,
 * the debug log and the file error. Several of them rest on state shared by the whole process,
 * such as the default locale, a channel's handler or the folder root, so a test that changes one
 * puts it back before it ends. Channel calls are coroutines and go through runSync, which hands
 * their result or their exception to the test.
 */
#include <cerrno>

#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/file_system_error.h"
#include "platform/method_channel.h"
#include "platform/platform_folders.h"
#include "platform/time_format.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

using namespace norvo;
using norvo::test::runSync;

namespace {

TEST(TimeFormat, ReadsInTheTwelveHourFormWhateverTheLocale)
{
    struct Case
    {
        QTime time;
        const char* text;
    };
    // The edges of the twelve-hour form: hours 0 and 12 both read as 12, told apart by AM and PM.
    // Minutes keep their leading zero and hours have none, as in 7:05.
    const Case cases[] = {
        {QTime(20, 0), "8:00 PM"}, {QTime(0, 5), "12:05 AM"}, {QTime(12, 0), "12:00 PM"},
        {QTime(7, 5), "7:05 AM"},  {QTime(23, 59), "11:59 PM"},
    };
    // A QLocale built without arguments copies the current default, so this holds what to put back
    // at the end.
    const QLocale before;
    // German writes 20:00 where the first case expects 8:00 PM, so text that followed the default
    // locale would fail.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatTimeOfDay(c.time), QString::fromUtf8(c.text));
    }
    QLocale::setDefault(before);
}

TEST(Clock, AnOverrideReplacesNowUntilItGoes)
{
    const QDateTime fixed(QDate(2026, 3, 1), QTime(19, 59));
    {
        Clock::Override now(fixed);
        EXPECT_EQ(Clock::now(), fixed);
        // The fixed time in whole milliseconds, times 1000, is exactly the microsecond reading.
        EXPECT_EQ(Clock::nowMicros(), fixed.toMSecsSinceEpoch() * 1000);
    }
    // The real time again: read between two readings of the system clock.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Clock::now();
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

TEST(MethodChannel, EveryCallOnTheStorageChannelFailsAsUnhandled)
{
    MethodChannel channel(QString::fromLatin1(MethodChannel::kStorage));
    for (const char* method : {"askAllFiles", "askNotifications", "notificationsAllowed", "schedule"}) {
        SCOPED_TRACE(method);
        // Caught by hand instead of with EXPECT_THROW, because the whole message is compared,
        // method and channel names included.
        try {
            runSync(channel.invokeMethod(QString::fromLatin1(method)));
            ADD_FAILURE() << "the call did not fail";
        } catch (const MissingPluginException& e) {
            EXPECT_EQ(std::string(e.what()), std::string("No implementation found for method ") +
                                                 method + " on channel tessaloom/storage");
        }
    }
}

TEST(MethodChannel, AHandlerAnswersAndItsErrorsReachTheCaller)
{
    const QString name = QStringLiteral("test/channel");
    // The lambda is a coroutine, so what it throws is kept in its task and comes out where the
    // call is awaited.
    MethodChannel::setHandler(name, [](const QString& method, const QVariant& args) -> QCoro::Task<QVariant> {
        if (method == QLatin1String("fail"))
            throw PlatformException(QStringLiteral("E1"), QStringLiteral("no"));
        co_return QVariant(method + args.toString());
    });
    MethodChannel channel(name);
    EXPECT_EQ(runSync(channel.invokeMethod(QStringLiteral("echo"), QStringLiteral("!"))).toString(),
              QStringLiteral("echo!"));
    EXPECT_THROW(runSync(channel.invokeMethod(QStringLiteral("fail"))), PlatformException);
    // A null handler takes the earlier one away: the echo that was answered above now fails as
    // unhandled, and no handler stays behind for other tests.
    MethodChannel::setHandler(name, nullptr);
    EXPECT_THROW(runSync(channel.invokeMethod(QStringLiteral("echo"))), MissingPluginException);
}

TEST(PlatformFolders, SupportFolderIsMadeAndStaysTheSame)
{
    const QString first = PlatformFolders::applicationSupport();
    EXPECT_TRUE(QFileInfo(first).isDir());
    EXPECT_EQ(PlatformFolders::applicationSupport(), first);
    test::TestDir dir;
    PlatformFolders::setRootForTesting(dir.path());
    EXPECT_TRUE(PlatformFolders::applicationSupport().startsWith(dir.path()));
    EXPECT_TRUE(PlatformFolders::temporary().startsWith(dir.path()));
    // An empty root brings back the usual folder, the same one as before the change.
    PlatformFolders::setRootForTesting({});
    EXPECT_EQ(PlatformFolders::applicationSupport(), first);
}

TEST(DebugLog, WritesOneLineWithItsPrefix)
{
    testing::internal::CaptureStderr();
    debugLog(QStringLiteral("trash count"), QStringLiteral("index.json: torn\nsecond line"));
    const std::string out = testing::internal::GetCapturedStderr();
    // The line break inside the message has become a space, so the single one counted below is the
    // line's own end.
    EXPECT_NE(out.find("trash count: index.json: torn second line"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST(FileSystemError, KeepsItsPartsAndSaysMessageThenPathWhenLogged)
{
    const FileSystemError error(QStringLiteral("It is gone"),
                                QStringLiteral("/home/ana/Fotos/é.jpg"), ENOENT);
    EXPECT_EQ(error.message(), QStringLiteral("It is gone"));
    EXPECT_EQ(error.path(), QStringLiteral("/home/ana/Fotos/é.jpg"));
    EXPECT_EQ(error.code(), ENOENT);
    EXPECT_EQ(QString::fromUtf8(error.what()), QStringLiteral("It is gone /home/ana/Fotos/é.jpg"));
    // Without a third argument the code is 0, meaning no system error number was given.
    EXPECT_EQ(FileSystemError(QStringLiteral("Cannot copy"), QStringLiteral("/a")).code(), 0);
}

} // namespace
