/*
 * Checks the helpers under the video operations, first on plain values and then through real
 * FFmpeg runs. The plain tests feed inputs to functions in `detail` and compare their exact text
 * or number, so they need no clip and no runner. The other tests build on VideoTest, whose SetUp
 * must come first: it provides the clips, puts the hooked runner into the registry and moves the
 * platform folders into a temporary root. From there each coroutine is driven to its end by
 * runSync with a time limit, and the tests read the result, the captured log and the arguments
 * kept in `runner->runs`.
 */
#include <chrono>

#include <QFileInfo>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "norvo_ffmpeg/services/ffmpeg_media_io.h"
#include "norvo_ffmpeg/services/private/ffmpeg_work.h"
#include "norvo_ffmpeg/services/video_fixtures.h"
#include "platform/clock.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

TEST(FfmpegMediaIo, LastErrorPicksTheMostTellingLine)
{
    // The keyword puts this line on the path that shortens: 6 + 300 characters are cut to the
    // first 200, then the ellipsis is added. `longPlain` has no keyword and so shows that the
    // fallback line keeps all its 300 characters.
    const QString longLine = QStringLiteral("Error ") + QString(300, QLatin1Char('x'));
    const QString longPlain = QString(300, QLatin1Char('y'));
    struct Case
    {
        QString log;
        QString expected;
    } cases[] = {
        {QStringLiteral("Input #0\n[mp4] error reading header\nStream mapping\nConversion failed!\n"),
         QStringLiteral("Conversion failed!")},
        {QStringLiteral("  Invalid argument  \nframe=  10\n\n"), QStringLiteral("Invalid argument")},
        {QStringLiteral("x.mp4: No such file\nEncoder NOT FOUND for stream\ndone"),
         QStringLiteral("Encoder NOT FOUND for stream")},
        {QStringLiteral("I cannot go on\nall good"), QStringLiteral("I cannot go on")},
        {QStringLiteral("line one\n  line two  \n\n   \n"), QStringLiteral("line two")},
        {QString(), QString()},
        {QStringLiteral("\n  \n"), QString()},
        {longLine + QStringLiteral("\nok"), longLine.left(200) + QStringLiteral("…")},
        // The last line without a keyword is given uncut.
        {QStringLiteral("a\n") + longPlain, longPlain},
    };
    // The rows fix the order of choice: the last line holding a keyword wins, whatever its case,
    // so "Conversion failed!" beats the earlier "error reading header". Without a keyword the last
    // line that is not blank is taken. Both come back trimmed, and a log of blank lines gives an
    // empty string.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log.toStdString());
        EXPECT_EQ(detail::lastError(c.log), c.expected);
    }
}

TEST(FfmpegMediaIo, FingerprintIsSignedFnv1aInBase16)
{
    // The 64-bit hash is printed as a signed number, so a set top bit becomes a minus sign before
    // the magnitude: for "a", af63dc4c8601ec8c turns into -509c23b379fe1374. "ab" stays positive,
    // and its 15 digits show that no leading zero is padded. Changing either habit would change
    // every name or key built from the text.
    struct Case
    {
        QString text;
        QString expected;
    } cases[] = {
        {QString(), QStringLiteral("-340d631b7bdddcdb")},
        {QStringLiteral("a"), QStringLiteral("-509c23b379fe1374")},
        {QStringLiteral("ab"), QStringLiteral("89c4407b545986a")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(detail::fingerprint(c.text), c.expected);
    }
    // UTF-8 bytes, not UTF-16 units.
    EXPECT_NE(detail::fingerprint(QStringLiteral("é")), detail::fingerprint(QStringLiteral("e")));
}

TEST(FfmpegMediaIo, TimesAreSecondsWithThreeDecimalsFromWholeMilliseconds)
{
    // Anything below a millisecond is cut off, not rounded: 1999 us is 1 ms and gives "0.001", and
    // 4250999 us gives "4.250" rather than "4.251".
    struct Case
    {
        microseconds time;
        const char* expected;
    } cases[] = {
        {500ms, "0.500"},      {61250ms, "61.250"},       {0us, "0.000"},
        {microseconds(1999), "0.001"}, {microseconds(4250999), "4.250"}, {3600s, "3600.000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(detail::seconds(c.time), QString::fromLatin1(c.expected));
    }
}

TEST(FfmpegMediaIo, RotationComesFromTheTagElseTheFirstNumericSideData)
{
    // An invalid QVariant leaves the `rotate` key out but keeps the tags map itself, so "no rotate
    // tag" differs from having no tags at all.
    const auto tags = [](const QVariant& rotate) {
        QVariantMap map{{QStringLiteral("language"), QStringLiteral("und")}};
        if (rotate.isValid())
            map.insert(QStringLiteral("rotate"), rotate);
        return map;
    };
    const auto side = [](const QVariantList& entries) { return QVariant(entries); };
    // The sign is dropped rather than wrapped round the circle: -90 is expected as 90, not 270,
    // while a tag of 270 stays 270. The fraction in 180.4 is lost as well, giving 180.
    const QVariantMap matrix90{{QStringLiteral("rotation"), -90}};
    const QVariantMap matrix180{{QStringLiteral("rotation"), 180.4}};
    const QVariantMap textRotation{{QStringLiteral("rotation"), QStringLiteral("90")}};
    struct Case
    {
        const char* name;
        QVariantMap properties;
        int expected;
    } cases[] = {
        {"tag -90", {{QStringLiteral("tags"), tags(QStringLiteral("-90"))}}, 90},
        {"tag 270", {{QStringLiteral("tags"), tags(QStringLiteral("270"))}}, 270},
        {"tag 90.0 without side data", {{QStringLiteral("tags"), tags(QStringLiteral("90.0"))}}, 0},
        {"tag 90.0 with side data",
         {{QStringLiteral("tags"), tags(QStringLiteral("90.0"))},
          {QStringLiteral("side_data_list"), side({matrix90})}},
         90},
        {"tag wins over side data",
         {{QStringLiteral("tags"), tags(QStringLiteral("180"))},
          {QStringLiteral("side_data_list"), side({matrix90})}},
         180},
        {"no rotate tag", {{QStringLiteral("tags"), tags(QVariant())}, {QStringLiteral("side_data_list"), side({matrix90})}}, 90},
        {"first numeric entry",
         {{QStringLiteral("side_data_list"), side({QStringLiteral("junk"), textRotation, matrix180, matrix90})}},
         180},
        {"side data not a list", {{QStringLiteral("side_data_list"), matrix90}}, 0},
        {"nothing", {}, 0},
    };
    // A tag counts only when its text is a whole number, so "90.0" falls through to the side data,
    // or to 0 if there is none. In the side data an entry that is not a map, or whose rotation is
    // text, is passed over, even when the text reads "90".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::rotationOf(c.properties), c.expected);
    }
}

TEST(FfmpegMediaIo, FailureSentencesTakeTheReasonAfterAColon)
{
    // The closing full stop belongs only to the form without a reason; after a colon the reason
    // ends the sentence as it stands.
    EXPECT_EQ(detail::withReason(QStringLiteral("Could not filter the video"), QStringLiteral("Bad")),
              QStringLiteral("Could not filter the video: Bad"));
    EXPECT_EQ(detail::withReason(QStringLiteral("Could not filter the video"), QString()),
              QStringLiteral("Could not filter the video."));
}

TEST(FfmpegMediaIo, AbsolutePathsCannotBeReadAsOptionsOrProtocols)
{
    // The expected paths are built from the current folder, because a relative name is resolved
    // against it at the time of the call.
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(detail::absolute(QStringLiteral("-x.mp4")), cwd + QStringLiteral("/-x.mp4"));
    EXPECT_EQ(detail::absolute(QStringLiteral("http:x.mp4")), cwd + QStringLiteral("/http:x.mp4"));
    EXPECT_EQ(detail::absolute(QStringLiteral("/a/b.mp4")), QStringLiteral("/a/b.mp4"));
}

// A suite name of its own is needed, as GoogleTest does not let TEST and TEST_F share one.
class FfmpegMediaIoRunTest : public test::VideoTest
{
};

TEST_F(FfmpegMediaIoRunTest, FreshNamesAreUniqueWithinOneMillisecond)
{
    // The clock stands still: only the sequence number tells them apart.
    Clock::Override frozen(QDateTime::fromMSecsSinceEpoch(1700000000123));
    const QString first = detail::fresh(QStringLiteral("mp4"));
    const QString second = detail::fresh(QStringLiteral("mp4"));
    const QString picture = detail::fresh(QStringLiteral("tga"));
    EXPECT_NE(first, second);
    // The folder has to exist before a name is used, since FFmpeg does not create missing folders
    // for its output.
    EXPECT_TRUE(QFileInfo(camera()).isDir());
    // The sequence number is left open, so the check holds whatever the counter has reached in
    // this process.
    const QRegularExpression shape(QStringLiteral("^1700000000123-\\d+\\.mp4$"));
    EXPECT_TRUE(shape.match(QFileInfo(first).fileName()).hasMatch()) << first.toStdString();
    EXPECT_EQ(QFileInfo(first).absolutePath(), camera());
    EXPECT_TRUE(picture.endsWith(QStringLiteral(".tga")));
}

TEST_F(FfmpegMediaIoRunTest, RunFFmpegKeepsTheLogOnlyOfAFailedRun)
{
    const QString out = detail::fresh(QStringLiteral("mp4"));
    // The text already in `log` shows what a run does to it: a success leaves it untouched, and a
    // failure appends to it instead of replacing it.
    QString log = QStringLiteral("before|");
    QList<qint64> times;
    const bool ok = test::runSync(
        detail::runFFmpeg({QStringLiteral("-y"), QStringLiteral("-i"), test::Clips::get().withSound,
                           QStringLiteral("-c"), QStringLiteral("copy"), out},
                          log, [&times](qint64 ms) { times << ms; }),
        30s);
    EXPECT_TRUE(ok);
    EXPECT_EQ(log, QStringLiteral("before|"));
    EXPECT_FALSE(times.isEmpty());

    const bool failed = test::runSync(
        detail::runFFmpeg({QStringLiteral("-y"), QStringLiteral("-i"), root() + QStringLiteral("/none.mp4"),
                           out},
                          log),
        30s);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(log.startsWith(QStringLiteral("before|")));
    EXPECT_TRUE(log.contains(QStringLiteral("No such file or directory"))) << log.toStdString();
    // Without a listener no statistics are asked for.
    EXPECT_FALSE(runner->runs.last().arguments.contains(QStringLiteral("-progress")));
}

TEST_F(FfmpegMediaIoRunTest, VideoLengthReadsTheFormatDuration)
{
    const test::Clips& clips = test::Clips::get();
    // Both clips are silent, so the video frames alone set the length: 600 frames at 10 a second
    // make 60000 ms, and 20 make 2000.
    const auto minute = test::runSync(videoLength(clips.minute), 30s);
    ASSERT_TRUE(minute.has_value());
    EXPECT_EQ(minute->count(), 60000);
    const auto two = test::runSync(videoLength(clips.silent), 30s);
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->count(), 2000);
}

TEST_F(FfmpegMediaIoRunTest, ProbesOfWhatIsNoVideoGiveNoneAndOneLogLine)
{
    const test::Clips& clips = test::Clips::get();
    for (const QString& path : QStringList{clips.notVideo, clips.empty, root() + QStringLiteral("/gone.mp4")}) {
        SCOPED_TRACE(path.toStdString());
        // A new capture for each path starts the counts at zero, so each probe must leave exactly
        // one line under its own prefix.
        test::LogCapture log;
        EXPECT_FALSE(test::runSync(videoLength(path), 30s).has_value());
        EXPECT_FALSE(test::runSync(videoDisplaySize(path), 30s).has_value());
        EXPECT_EQ(log.startingWith(QStringLiteral("video length: ")).size(), 1);
        EXPECT_EQ(log.startingWith(QStringLiteral("video size: ")).size(), 1);
    }
}

TEST_F(FfmpegMediaIoRunTest, DisplaySizeSwapsForAQuarterTurn)
{
    const test::Clips& clips = test::Clips::get();
    // Both clips are coded as 160 x 90; only the rotation stored in the second makes its width and
    // height change places.
    EXPECT_EQ(test::runSync(videoDisplaySize(clips.withSound), 30s), QSize(160, 90));
    EXPECT_EQ(test::runSync(videoDisplaySize(clips.turned), 30s), QSize(90, 160));
}

TEST_F(FfmpegMediaIoRunTest, FileNamesThatLookLikeOptionsOrProtocolsAreReadAsFiles)
{
    // Relative names in the current folder: made absolute before FFmpeg sees them.
    const QString previous = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back at the end, before the
    // fixture removes this folder.
    ASSERT_TRUE(QDir::setCurrent(root()));
    for (const QString& name : {QStringLiteral("-x.mp4"), QStringLiteral("http:x.mp4")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QFile::copy(test::Clips::get().silent, root() + QLatin1Char('/') + name));
        EXPECT_EQ(test::runSync(videoDisplaySize(name), 30s), QSize(160, 90));
        const QString out = test::runSync(trimVideo(name, 1s, false, 0us), 30s);
        // The hooked runner keeps started runs but not probes, so the last entry is the trim and
        // not the size query before it.
        EXPECT_TRUE(runner->runs.last().arguments.contains(root() + QLatin1Char('/') + name));
        EXPECT_TRUE(QFileInfo(out).size() > 0);
    }
    QDir::setCurrent(previous);
}

TEST_F(FfmpegMediaIoRunTest, AMissingFfmpegReachesTheCallerAsTheRunnersErrorAfterOneLogLine)
{
    // The variable is set after SetUp has made the clips and the runner, so only the trim below
    // meets the bad path.
    qputenv("NORVO_FFMPEG", QByteArray("/no/such/ffmpeg"));
    const QByteArray before = test::bytesOf(test::Clips::get().withSound);
    test::LogCapture log;
    // The operation's own exception is caught first, so that it cannot pass for the runner's error
    // expected in the second handler.
    try {
        test::runSync(trimVideo(test::Clips::get().withSound, 1s, false, 0us), 30s);
        ADD_FAILURE() << "a trim without ffmpeg gave a result";
    } catch (const CameraMediaException& e) {
        ADD_FAILURE() << "a failed start is not a failed run: " << e.what();
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("ffmpeg could not be started")))
            << e.what();
    }
    // Left set, the variable would make later runs in this process fail too.
    qunsetenv("NORVO_FFMPEG");
    EXPECT_EQ(log.startingWith(QStringLiteral("trim video: ffmpeg could not be started")).size(), 1)
        << log.all().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(test::bytesOf(test::Clips::get().withSound), before);
}

} // namespace
} // namespace norvo
