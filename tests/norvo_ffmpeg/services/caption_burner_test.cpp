/*
 * Checks how captions are burned into a video in parts of up to a minute, which are encoded apart
 * and then joined by stream copy with the source's sound. The CaptionPlan tests call the planning
 * functions with fixed values. The CaptionBurnerTest tests run whole burns through a runner that
 * records what was started and lets a hook see or change the arguments first. A finished part gets
 * an .ok marker beside its file in a captions-* work folder. That folder goes after a good join
 * and stays after a failed or stopped burn, so the next attempt can continue from it.
 */
#include <chrono>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "norvo_ffmpeg/services/ffmpeg_media_io.h"
#include "norvo_ffmpeg/services/private/ffmpeg_work.h"
#include "norvo_ffmpeg/services/video_fixtures.h"
#include "norvo_ffmpeg/services/video_job.h"
#include "norvo_media/services/caption_picture.h"
#include "platform/clock.h"
#include "platform/file_system_error.h"
#include "platform/platform_folders.h"
#include "support/plain_user.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

// Decodes the text as UTF-8, so a test can write any caption as a plain literal.
TimedWords line(microseconds start, microseconds end, const char* text)
{
    return {start, end, QString::fromUtf8(text)};
}

// The lines are given out of order, so usableLines has to sort them by start before partLines cuts
// them. The line from 55 s to 65 s crosses the border at 60 s: the first part gets 55 to 60 s, the
// second gets 60 to 65 s moved to 0 to 5 s.
TEST(CaptionPlan, PartsClipTheirLinesAndMakeThemRelative)
{
    const QList<TimedWords> lines{line(55s, 65s, "across"), line(10s, 20s, "first")};
    const QList<TimedWords> sorted = detail::usableLines(lines);
    EXPECT_EQ(detail::partLines(sorted, 0s, 60s),
              (QList<TimedWords>{line(10s, 20s, "first"), line(55s, 60s, "across")}));
    EXPECT_EQ(detail::partLines(sorted, 60s, 120s), (QList<TimedWords>{line(0s, 5s, "across")}));
    EXPECT_TRUE(detail::partLines(sorted, 120s, 150s).isEmpty());
}

// A line needs some visible text and an end after its start. One that starts and ends at 3 s is
// dropped just like one that runs backward, and what remains comes out sorted, although "b" is
// given before "a".
TEST(CaptionPlan, UsableLinesDropBlankAndBackwardLines)
{
    const QList<TimedWords> lines{line(5s, 6s, "b"), line(1s, 2s, "   "), line(3s, 3s, "empty time"),
                                  line(4s, 2s, "backward"), line(0s, 1s, "a")};
    EXPECT_EQ(detail::usableLines(lines), (QList<TimedWords>{line(0s, 1s, "a"), line(5s, 6s, "b")}));
}

// One picture shows at a time, so pictureEntries turns lines into a sequence without overlaps. An
// entry holds the index of its line, or −1 for the blank picture, and how long it stays. Each list
// ends with one second of blank and then a blank without a duration.
TEST(CaptionPlan, PictureListsLetOverlappingLinesWaitTheirTurn)
{
    using E = detail::PictureEntry;
    const std::optional<microseconds> none;
    struct Case
    {
        const char* name;
        QList<TimedWords> lines;
        QList<E> expected;
    } cases[] = {
        {"caption late in the first minute", {line(55s, 60s, "x")}, {{-1, 55s}, {0, 5s}, {-1, 1s}, {-1, none}}},
        {"caption from the start", {line(0s, 5s, "x")}, {{0, 5s}, {-1, 1s}, {-1, none}}},
        {"covered line left out",
         {line(0s, 5s, "a"), line(1s, 3s, "b")},
         {{0, 5s}, {-1, 1s}, {-1, none}}},
        {"overlapping line waits",
         {line(0s, 5s, "a"), line(4s, 8s, "b")},
         {{0, 5s}, {1, 3s}, {-1, 1s}, {-1, none}}},
        {"gap between lines",
         {line(1s, 2s, "a"), line(3500ms, 4s, "b")},
         {{-1, 1s}, {0, 1s}, {-1, 1500ms}, {1, 500ms}, {-1, 1s}, {-1, none}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detail::pictureEntries(c.lines), c.expected);
    }
}

// Inside single quotes the concat format takes #, spaces and backslashes as they are, so the
// apostrophe alone needs care: the quote is closed, an escaped apostrophe is added and the quote
// is opened again. A line break would end the entry in the middle of the path, so both kinds
// throw.
TEST(CaptionPlan, ConcatEntriesQuoteApostrophesAndRefuseLineBreaks)
{
    EXPECT_EQ(detail::concatEntry(QStringLiteral("It's.mp4")), QStringLiteral("file 'It'\\''s.mp4'"));
    EXPECT_EQ(detail::concatEntry(QStringLiteral("/a b/#1\\c.tga")), QStringLiteral("file '/a b/#1\\c.tga'"));
    EXPECT_EQ(detail::concatDuration(5s), QStringLiteral("duration 5.000"));
    EXPECT_THROW(detail::concatEntry(QStringLiteral("/a\nb.tga")), CameraMediaException);
    EXPECT_THROW(detail::concatEntry(QStringLiteral("/a\rb.tga")), CameraMediaException);
}

// The exact order of the arguments matters to FFmpeg, where an option belongs to the next file
// named, and to tests below that read arguments by index.
TEST(CaptionPlan, PartAndJoinArgumentLists)
{
    // The first -ss and -t stand before the video's -i and so limit what is read from it; the last
    // -t limits what is written. The picture list is the second input, laid over the video at y =
    // 50, and eof_action=pass lets the video run on once the list has ended.
    const QStringList withList = detail::partArguments(
        QStringLiteral("/v.mp4"), 60s, 30s, QStringLiteral("/c/p1.txt"), 50, {QStringLiteral("mpeg4"), QStringLiteral("sw")},
        QStringLiteral("/c/part-0001.mp4"));
    EXPECT_EQ(withList,
              (QStringList{"-y", "-ss", "60.000", "-t", "30.000", "-i", "/v.mp4", "-f", "concat", "-safe", "0",
                           "-i", "/c/p1.txt", "-filter_complex",
                           "[1:v]format=rgba[c];[0:v][c]overlay=0:50:eof_action=pass,format=yuv420p[out]",
                           "-map", "[out]", "-an", "-c:v", "mpeg4", "-q:v", "2", "-t", "30.000",
                           "/c/part-0001.mp4"}));
    // Without a picture list there is no second input and no overlay, but the pixel format is
    // still set, so this part can be joined to captioned ones by copying.
    const QStringList plain = detail::partArguments(QStringLiteral("/v.mp4"), 0s, 60s, std::nullopt, 50,
                                                    {QStringLiteral("mpeg4"), QStringLiteral("sw")},
                                                    QStringLiteral("/c/part-0000.mp4"));
    EXPECT_EQ(plain, (QStringList{"-y", "-ss", "0.000", "-t", "60.000", "-i", "/v.mp4", "-filter_complex",
                                  "[0:v]format=yuv420p[out]", "-map", "[out]", "-an", "-c:v", "mpeg4",
                                  "-q:v", "2", "-t", "60.000", "/c/part-0000.mp4"}));
    // The picture comes from the list of parts and the sound from the source, which is why parts
    // are encoded with -an. The question mark in 1:a? makes the sound optional; without it a
    // silent source would fail the join.
    EXPECT_EQ(detail::joinArguments(QStringLiteral("/c/parts.txt"), QStringLiteral("/v.mp4"), QStringLiteral("/o.mp4")),
              (QStringList{"-y", "-f", "concat", "-safe", "0", "-i", "/c/parts.txt", "-i", "/v.mp4", "-map",
                           "0:v", "-map", "1:a?", "-c", "copy", "-map_metadata", "1", "-movflags",
                           "+faststart", "/o.mp4"}));
    // This encoder is given a bit rate, where mpeg4 above gets a quality value. A name that is not
    // known gives an empty list rather than an exception.
    EXPECT_EQ(detail::encoderArguments(QStringLiteral("videotoolbox")),
              (QStringList{"-c:v", "h264_videotoolbox", "-b:v", "8M"}));
    EXPECT_TRUE(detail::encoderArguments(QStringLiteral("x264")).isEmpty());
}

// The estimate is the mean time of the recent parts times the number of parts not yet done,
// rounded up to minutes. With one of three parts done in 40 s, 2 × 40 = 80 s reads as about 2 min;
// with 20 s, 40 s reads as about a minute. Without a finished part there is no estimate, and a
// single part is not counted out at all.
TEST(CaptionPlan, StatusTextsEstimateFromTheLastThreeParts)
{
    struct Case
    {
        // Counts from zero, while the text shown counts from one.
        int part;
        int count;
        QList<microseconds> times;
        const char* expected;
    } cases[] = {
        {0, 1, {}, "Adding captions"},
        {0, 3, {}, "Adding captions: minute 1 of 3"},
        {1, 3, {40s}, "Adding captions: minute 2 of 3 · about 2 min left"},
        {1, 3, {20s}, "Adding captions: minute 2 of 3 · about a minute left"},
        {2, 3, {40s, 40s}, "Adding captions: minute 3 of 3 · about a minute left"},
        // Only the last three count: (10 + 10 + 10) / 3 × 7 = 70 s.
        {3, 10, {600s, 10s, 10s, 10s}, "Adding captions: minute 4 of 10 · about 2 min left"},
        {0, 5, {}, "Adding captions: minute 1 of 5"},
        {4, 5, {150s}, "Adding captions: minute 5 of 5 · about 3 min left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(detail::captionStatus(c.part, c.count, c.times), QString::fromUtf8(c.expected));
    }
}

// The readable key is compared in full first, so a changed field or order shows up plainly here.
// Its fingerprint must then differ when a caption differs by no more than one capital letter, or a
// burn would pick up parts that show the old words.
TEST(CaptionPlan, EveryInputOfTheBurnNamesItsOwnCacheFolder)
{
    const QList<TimedWords> lines{line(1s, 2s, "Hi"), line(3s, 4s, "there")};
    const QString base = detail::captionCacheKey(QStringLiteral("/v.mp4"), 10, 20, 30, lines);
    EXPECT_EQ(base, QStringLiteral("/v.mp4|10|20|30|60000|1000-2000-Hi|3000-4000-there"));
    QList<TimedWords> changed = lines;
    changed[1].text = QStringLiteral("There");
    EXPECT_NE(detail::fingerprint(detail::captionCacheKey(QStringLiteral("/v.mp4"), 10, 20, 30, changed)),
              detail::fingerprint(base));
}

/** @brief Inode and modification time of a file, to tell a file left alone from one made again. */
struct FileIdentity
{
    ino_t inode = 0;
    qint64 modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Returns the zero identity when the file cannot be read, so a file that has vanished does not
// compare equal to one that was there. The inode changes when a file is replaced by a new one, the
// modification time when it is written in place.
FileIdentity identity(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Shares the burn helpers between the tests. The runner's runs list grows with each FFmpeg start,
// and a hook left in beforeStart also acts on later burns, so both have to be reset before a
// second burn in the same test.
class CaptionBurnerTest : public test::VideoTest
{
protected:
    // Burns the 150 s clip again after an attempt that was cut off: exactly
    // the parts without their marker are encoded, every marked part's file
    // is joined as it was (noted when the join starts, as the folder goes
    // after a join), and the result is whole.
    void expectTheNextAttemptEncodesOnlyTheUnfinishedParts(const QString& folder, const QList<TimedWords>& lines)
    {
        // The markers are read before the new attempt starts, because a successful burn removes
        // the folder and them with it.
        QMap<int, FileIdentity> finished;
        QSet<int> unfinished;
        for (int i = 0; i < 3; ++i) {
            const QString part = folder + QStringLiteral("/part-%1.mp4").arg(i, 4, 10, QLatin1Char('0'));
            if (QFile::exists(part + QStringLiteral(".ok")))
                finished.insert(i, identity(part));
            else
                unfinished.insert(i);
        }
        // With nothing finished or nothing left to do, the comparisons below would prove nothing
        // about resuming. A failed ASSERT leaves just this helper, so callers use it as their last
        // step.
        ASSERT_FALSE(finished.isEmpty());
        ASSERT_FALSE(unfinished.isEmpty());
        QMap<int, FileIdentity> atJoin;
        // Clears the runs of the broken-off attempt and drops its hooks, which would otherwise
        // make this attempt fail or count the old runs.
        runner->runs.clear();
        runner->onReport = {};
        runner->beforeStart = [&atJoin, &finished, folder](const QStringList& arguments) {
            if (test::isJoin(arguments)) {
                for (auto it = finished.cbegin(); it != finished.cend(); ++it)
                    atJoin.insert(it.key(), identity(folder + QStringLiteral("/part-%1.mp4").arg(it.key(), 4, 10, QLatin1Char('0'))));
            }
            return arguments;
        };
        const QString out = test::runSync(burnCaptions(test::Clips::get().long150, lines, 0us, 150s), 120s);
        EXPECT_EQ(atJoin, finished);
        // One run for each unfinished part, plus the join.
        ASSERT_EQ(runner->runs.size(), unfinished.size() + 1);
        QSet<int> encoded;
        // The last run is left out because it is the join. The parts are gathered in a set, as
        // their order is not fixed.
        for (int r = 0; r < runner->runs.size() - 1; ++r) {
            for (int i = 0; i < 3; ++i) {
                if (test::isPart(runner->runs[r].arguments, i))
                    encoded.insert(i);
            }
        }
        EXPECT_EQ(encoded, unfinished);
        EXPECT_TRUE(test::isJoin(runner->runs.last().arguments));
        EXPECT_NEAR(double(test::probed(out).durationMs().value_or(0)), 150000.0, 200.0);
    }

    // Both sizes are captured by value because the returned function is called after this one has
    // ended.
    static CaptionDrawer drawer(int width, int height)
    {
        return [width, height](QString text) { return captionPicture(std::move(text), width, height); };
    }
    // Gives bare folder names, so callers put camera() in front to reach the files inside.
    QStringList cacheFolders() const
    {
        return QDir(camera()).entryList({QStringLiteral("captions-*")}, QDir::Dirs);
    }
};

// Follows one burn from its arguments and picture lists to the finished file. 150 s make two full
// parts and one of 30 s, and the line from 55 s to 65 s has to show on both sides of the first
// border.
TEST_F(CaptionBurnerTest, TwoAndAHalfMinutesAreThreePartsJoinedWithTheSourcesSound)
{
    const test::Clips& clips = test::Clips::get();
    const QByteArray before = test::bytesOf(clips.long150);
    test::LogCapture log;
    const QList<TimedWords> lines{line(55s, 65s, "Across the minute"), line(10s, 12s, "Early")};
    const QString out = test::runSync(burnCaptions(clips.long150, lines, 0us, 150s), 120s);

    // Three parts and one join. This is an ASSERT because the code below reads the runs.
    ASSERT_EQ(runner->runs.size(), 4);
    // Parts run two at a time, so they start in no fixed order: each is
    // found by its arguments.
    auto partRun = [&](int part) -> const auto& {
        for (const auto& run : runner->runs) {
            if (test::isPart(run.arguments, part))
                return run;
        }
        // The lambda returns a reference, so it needs some run to give back after reporting the
        // failure; the first one is there, as four were counted above.
        ADD_FAILURE() << "no run of part " << part;
        return runner->runs.first();
    };
    struct Expect
    {
        const char* start;
        const char* length;
    } parts[] = {{"0.000", "60.000"}, {"60.000", "60.000"}, {"120.000", "30.000"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QStringList& args = partRun(i).arguments;
        EXPECT_TRUE(test::isPart(args, i));
        // After -y and -ss, index 2 holds the start; after -t, index 4 holds the length.
        EXPECT_EQ(args[2], QString::fromLatin1(parts[i].start));
        EXPECT_EQ(args[4], QString::fromLatin1(parts[i].length));
    }
    // The first minute: the early line, the blank gap, then the caption's first five seconds.
    ASSERT_EQ(partRun(0).lists.size(), 1);
    QStringList list0 = partRun(0).lists.first().split(QLatin1Char('\n'));
    // 10 + 2 + 43 + 5 fills the 60 s of the part, where 43 s is the gap from 12 s to 55 s. The
    // last second is the blank that follows the captions.
    EXPECT_EQ(list0.filter(QStringLiteral("duration")),
              (QStringList{"duration 10.000", "duration 2.000", "duration 43.000", "duration 5.000",
                           "duration 1.000"}));
    EXPECT_TRUE(list0[2].endsWith(QStringLiteral("/p0-0.tga'")));
    EXPECT_TRUE(list0[6].endsWith(QStringLiteral("/p0-1.tga'")));
    EXPECT_TRUE(partRun(0).lists.first().endsWith(QStringLiteral("blank.tga'\n")));
    // The second minute starts with the caption's last five seconds.
    ASSERT_EQ(partRun(1).lists.size(), 1);
    const QStringList list1 = partRun(1).lists.first().split(QLatin1Char('\n'));
    EXPECT_TRUE(list1[0].endsWith(QStringLiteral("/p1-0.tga'")));
    EXPECT_EQ(list1[1], QStringLiteral("duration 5.000"));
    // The last half minute has no caption: the source alone.
    EXPECT_TRUE(partRun(2).lists.isEmpty());
    EXPECT_TRUE(partRun(2).arguments.contains(QStringLiteral("[0:v]format=yuv420p[out]")));
    EXPECT_TRUE(test::isJoin(runner->runs.last().arguments));

    const MediaInfo info = test::probed(out);
    ASSERT_TRUE(info.durationMs().has_value());
    EXPECT_NEAR(double(*info.durationMs()), 150000.0, 200.0);
    ASSERT_NE(info.firstVideo(), nullptr);
    EXPECT_EQ(info.firstVideo()->properties.value(QStringLiteral("codec_name")).toString(), QStringLiteral("mpeg4"));
    // The parts hold no sound, so an aac stream in the result shows that the join took it from the
    // source.
    bool aac = false;
    for (const MediaStream& stream : info.streams)
        aac = aac || stream.properties.value(QStringLiteral("codec_name")).toString() == QLatin1String("aac");
    EXPECT_TRUE(aac);
    EXPECT_TRUE(cacheFolders().isEmpty());
    // One timing line per part, in the order the parts ended.
    EXPECT_EQ(log.startingWith(QStringLiteral("caption video: minute ")).size(), 3);
    for (const char* minute : {"1", "2", "3"})
        EXPECT_EQ(log.startingWith(QStringLiteral("caption video: minute %1 of 3 took ").arg(QLatin1String(minute))).size(), 1);
    EXPECT_TRUE(log.startingWith(QStringLiteral("caption video: minute 1 of 3 took ")).value(0).endsWith(
        QStringLiteral("s (mpeg4, sw reading)")));
    EXPECT_EQ(test::bytesOf(clips.long150), before);
}

// A length that falls right on the border must not add an empty second part, so there are two
// runs: one part and the join. The source has no sound, and the join has to accept that.
TEST_F(CaptionBurnerTest, ExactlyOneMinuteIsOnePartAndASilentSourceStaysSilent)
{
    const QString out = test::runSync(
        burnCaptions(test::Clips::get().minute, {line(1s, 3s, "Hello")}, 0us, 60s), 120s);
    ASSERT_EQ(runner->runs.size(), 2);
    EXPECT_TRUE(test::isPart(runner->runs[0].arguments, 0));
    const MediaInfo info = test::probed(out);
    EXPECT_FALSE(test::hasStream(info, QStringLiteral("audio")));
    EXPECT_NEAR(double(info.durationMs().value_or(0)), 60000.0, 150.0);
}

TEST_F(CaptionBurnerTest, ACaptionShowsInThePicture)
{
    // A caption over the whole clip: the strip's box darkens the bottom rows.
    const test::Clips& clips = test::Clips::get();
    const QString out = test::runSync(burnCaptions(clips.silent, {line(0s, 2s, "WWWWWW")}, 0us, 2s), 60s);
    const auto frameOf = [this](const QString& video) {
        // The picture is named after its video, so the frame of the captioned video does not
        // overwrite the plain one.
        const QString png = root() + QStringLiteral("/frame-%1.png").arg(QFileInfo(video).baseName());
        test::makeMedia({QStringLiteral("-ss"), QStringLiteral("1"), QStringLiteral("-i"), video,
                         QStringLiteral("-frames:v"), QStringLiteral("1"), png});
        return QImage(png);
    };
    const QImage plain = frameOf(clips.silent);
    const QImage captioned = frameOf(out);
    ASSERT_FALSE(plain.isNull());
    // The same pixel positions are compared in both pictures, which needs equal sizes.
    ASSERT_EQ(captioned.size(), plain.size());
    // Inside the box (centred, above the bottom 8 %) the picture is darker.
    const QRect box(70, 74, 20, 7);
    qint64 plainSum = 0;
    qint64 captionedSum = 0;
    // QRect's bottom() and right() are the last row and column inside the box, hence <=: rows 74
    // to 80 and columns 70 to 89. Summing the whole box keeps a few light pixels of the letters
    // from deciding the result.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            plainSum += qGray(plain.pixel(x, y));
            captionedSum += qGray(captioned.pixel(x, y));
        }
    }
    EXPECT_LT(captionedSum, plainSum);
}

// The first line starts after the range has ended and the second is blank, so nothing is left to
// draw. burnCaptions then returns the source's own path without starting FFmpeg.
TEST_F(CaptionBurnerTest, NoLineInsideTheRangeGivesTheVideoBack)
{
    const QString path = test::Clips::get().withSound;
    EXPECT_EQ(test::runSync(burnCaptions(path, {line(5s, 6s, "late"), line(0s, 1s, "  ")}, 0us, 2s), 30s), path);
    EXPECT_TRUE(runner->runs.isEmpty());
}

// The two entry points differ in what they report. burnCaptions stops at the size of a file that
// is no video, captionVideo at its length. With no usable line captionVideo fails, where
// burnCaptions would give the video back.
TEST_F(CaptionBurnerTest, BadInputsEndInTheirSentences)
{
    const test::Clips& clips = test::Clips::get();
    struct Case
    {
        const char* name;
        QString path;
        // Chooses captionVideo, which is handed a drawer and lines relative to the video, instead
        // of burnCaptions.
        bool direct;
        QList<TimedWords> lines;
        const char* message;
    } cases[] = {
        {"not a video", clips.notVideo, false, {line(0s, 1s, "x")}, "Could not read the video size."},
        {"empty file", clips.empty, false, {line(0s, 1s, "x")}, "Could not read the video size."},
        {"not a video, lines relative", clips.notVideo, true, {line(0s, 1s, "x")},
         "Could not read how long the video is."},
        {"no usable line", clips.withSound, true, {line(1s, 1s, "x"), line(0s, 1s, " ")},
         "There are no captions to add."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = test::bytesOf(c.path);
        QCoro::Task<QString> task = c.direct ? captionVideo(c.path, c.lines, drawer(160, 90), 40)
                                             : burnCaptions(c.path, c.lines, 0us, 10s);
        EXPECT_EQ(test::raised(std::move(task), 30s), QString::fromUtf8(c.message));
        EXPECT_EQ(test::bytesOf(c.path), before);
    }
    // Each of these inputs is turned down before an encoding run starts.
    EXPECT_TRUE(runner->runs.isEmpty());
}

// The hook acts after the source has been probed and just before FFmpeg starts, so the failure
// comes from the part's run and not from reading the video's size.
TEST_F(CaptionBurnerTest, ASourceThatVanishesBeforeTheRunEndsInThePartSentence)
{
    const QString path = root() + QStringLiteral("/vanishing.mp4");
    // Works on a copy, because the test deletes its source and the clips are shared with other
    // tests.
    ASSERT_TRUE(QFile::copy(test::Clips::get().withSound, path));
    runner->beforeStart = [path](const QStringList& arguments) {
        QFile::remove(path);
        return arguments;
    };
    test::LogCapture log;
    const QString message = test::raised(burnCaptions(path, {line(0s, 1s, "x")}, 0us, 2s), 60s);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not add the captions: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("No such file or directory"))) << message.toStdString();
    EXPECT_EQ(log.startingWith(QStringLiteral("caption video part 0 (mpeg4, sw): ")).size(), 1);
    // The failed part was never marked done.
    ASSERT_EQ(cacheFolders().size(), 1);
    EXPECT_TRUE(QDir(camera() + QLatin1Char('/') + cacheFolders().first())
                    .entryList({QStringLiteral("*.ok")}, QDir::Files)
                    .isEmpty());
}

// The line from 30 s to 90 s gives captions to the first two parts and none to the third.
TEST_F(CaptionBurnerTest, AFailedPartIsEncodedAgainOnTheNextTryAndOnlyFromThere)
{
    const test::Clips& clips = test::Clips::get();
    const QList<TimedWords> lines{line(30s, 90s, "Long line")};
    int failures = 1;
    runner->beforeStart = [&failures](const QStringList& arguments) {
        // The count goes down on runs of part 1 alone, as the test for the part comes first. Its
        // first run fails and later ones pass, so the same hook would not stop a second attempt.
        if (test::isPart(arguments, 1) && failures-- > 0)
            return test::failing(arguments);
        return arguments;
    };
    test::LogCapture log;
    const QString message = test::raised(burnCaptions(clips.long150, lines, 0us, 150s), 120s);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not add the captions: "))) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QStringLiteral("Option not found"))) << message.toStdString();
    EXPECT_EQ(log.startingWith(QStringLiteral("caption video part 1 (mpeg4, sw): ")).size(), 1);
    ASSERT_EQ(cacheFolders().size(), 1);
    const QString folder = camera() + QLatin1Char('/') + cacheFolders().first();
    // Only the part's temporary pictures and list are gone; finished work
    // stays. (The third part may have been made beside the first before the
    // second failed.)
    const QStringList files = QDir(folder).entryList(QDir::Files);
    for (const char* kept : {"blank.tga", "decoder.txt", "encoder.txt", "part-0000.mp4", "part-0000.mp4.ok"})
        EXPECT_TRUE(files.contains(QLatin1String(kept))) << kept;
    EXPECT_FALSE(files.contains(QStringLiteral("part-0001.mp4.ok")));
    // These patterns match names such as p0-0.tga and p1.txt, but not blank.tga, decoder.txt or
    // encoder.txt, which are meant to stay.
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("p*-*.tga"), QStringLiteral("p*.txt")}, QDir::Files).isEmpty());

    expectTheNextAttemptEncodesOnlyTheUnfinishedParts(folder, lines);
}

// The line covers 5 s to 140 s, so each of the three parts has pictures and a list to clear away
// when the burn is stopped.
TEST_F(CaptionBurnerTest, AStoppedBurnKeepsItsFinishedPartsAndResumes)
{
    const test::Clips& clips = test::Clips::get();
    const QList<TimedWords> lines{line(5s, 140s, "All along")};
    VideoJob job;
    QStringList statuses;
    QObject::connect(&job, &VideoJob::progressed, [&statuses](const QString& status, double) {
        // Progress is reported far more often than its text changes, so repeats in a row are
        // dropped and the list holds the changes of text.
        if (statuses.isEmpty() || statuses.last() != status)
            statuses << status;
    });
    // Parts are encoded two at a time: stopped as the third part is about to
    // start, once one of the first two is done and while the other may run.
    bool stopped = false;
    runner->beforeStart = [&job, &stopped](const QStringList& arguments) {
        if (test::isPart(arguments, 2) && !stopped) {
            stopped = true;
            job.stop();
        }
        return arguments;
    };
    // The job makes the control and passes it on here; through it job.stop() reaches the running
    // burn.
    const auto work = [&](VideoControlPtr control) {
        return burnCaptions(clips.long150, lines, 0us, 150s, std::move(control));
    };
    try {
        test::runSync(job.run(work), 120s);
        ADD_FAILURE() << "a stopped burn gave a result";
    } catch (const VideoStopped& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Stopped before the video was finished."));
    }
    // Makes sure the exception above came from the stop in the hook.
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(job.isRunning());
    ASSERT_EQ(cacheFolders().size(), 1);
    const QString folder = camera() + QLatin1Char('/') + cacheFolders().first();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/part-0000.mp4.ok")) ||
                QFile::exists(folder + QStringLiteral("/part-0001.mp4.ok")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/part-0002.mp4.ok")));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("p*-*.tga"), QStringLiteral("p*.txt")}, QDir::Files).isEmpty());
    // value() gives an empty string when a status is missing, so a short list fails the check
    // instead of ending the test program.
    EXPECT_EQ(statuses.value(0), QStringLiteral("Adding captions: minute 1 of 3"));
    // The second text carries an estimate, because the third part starts after one of the first
    // two has ended. Its minute is left open, as either of them may be first.
    EXPECT_TRUE(statuses.value(1).startsWith(QStringLiteral("Adding captions: minute ")) &&
                statuses.value(1).contains(QStringLiteral(" · about ")))
        << statuses.join(QLatin1Char('|')).toStdString();


    expectTheNextAttemptEncodesOnlyTheUnfinishedParts(folder, lines);
}

TEST_F(CaptionBurnerTest, ChangedCaptionTextStartsOverInANewFolder)
{
    const test::Clips& clips = test::Clips::get();
    // Part 1 fails in both burns on purpose: a burn that succeeds removes its folder, and the two
    // folders could not be counted at the end.
    runner->beforeStart = [](const QStringList& arguments) {
        return test::isPart(arguments, 1) ? test::failing(arguments) : arguments;
    };
    for (const char* text : {"First words", "Other words"}) {
        SCOPED_TRACE(text);
        // Without this, the first text's run of part 0 would satisfy the check for the second
        // text.
        runner->runs.clear();
        EXPECT_THROW(test::runSync(burnCaptions(clips.long150, {line(1s, 2s, text)}, 0us, 150s), 120s),
                     CameraMediaException);
        // The first minute is encoded each time: nothing of the other text's work is used.
        EXPECT_TRUE(std::any_of(runner->runs.cbegin(), runner->runs.cend(),
                                [](const auto& run) { return test::isPart(run.arguments, 0); }));
    }
    EXPECT_EQ(cacheFolders().size(), 2);
}

// The exit code cannot reveal a part that was left out, so the joined length has to be compared
// with the expected one. Without the middle minute about 90 s remain of the 150 s.
TEST_F(CaptionBurnerTest, AJoinThatSkipsAPartIsAFailureNotAResult)
{
    const test::Clips& clips = test::Clips::get();
    runner->beforeStart = [](const QStringList& arguments) {
        if (test::isJoin(arguments)) {
            // The concat demuxer skips an entry it cannot open and still ends well.
            const QString list = arguments[6];
            QFile::remove(QFileInfo(list).absolutePath() + QStringLiteral("/part-0001.mp4"));
        }
        return arguments;
    };
    test::LogCapture log;
    const QString message =
        test::raised(burnCaptions(clips.long150, {line(1s, 2s, "x")}, 0us, 150s), 120s);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Could not put the video together: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("instead of 150.000 s"))) << message.toStdString();
    EXPECT_EQ(log.startingWith(QStringLiteral("caption video join: ")).size(), 1);
    // The short video must not stay behind as if it were a result. The work folder does stay, as
    // after other failures.
    EXPECT_TRUE(cameraFiles(QStringLiteral("*.mp4")).isEmpty());
    EXPECT_EQ(cacheFolders().size(), 1);
}

// The source is passed as a relative name, since an absolute path would hide its leading dash from
// FFmpeg. That dash could be read as an option, and "file:" in the name as a protocol.
TEST_F(CaptionBurnerTest, WorkFolderAndSourceNamesReachFfmpegExactly)
{
    // Every character the concat demuxer or the command line could misread,
    // in the work folder (so in every list line) and in the source's name.
    const QString odd = root() + QStringLiteral("/it's #1 \\ -x: é");
    ASSERT_TRUE(QDir().mkpath(odd));
    PlatformFolders::setRootForTesting(odd);
    // The current folder belongs to the whole process, so it is remembered here and put back
    // before the checks that can leave the test early.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(odd));
    const QString name = QStringLiteral("-It's #2 file:x.mp4");
    ASSERT_TRUE(QFile::copy(test::Clips::get().withSound, odd + QLatin1Char('/') + name));
    QString out;
    // EXPECT_NO_THROW catches an exception, so the line that restores the current folder runs in
    // that case too.
    EXPECT_NO_THROW(out = test::runSync(burnCaptions(name, {line(0s, 1s, "Quote's"), line(1s, 2s, "#2")}, 0us, 2s), 60s));
    QDir::setCurrent(previous);
    ASSERT_FALSE(out.isEmpty());
    EXPECT_TRUE(out.startsWith(odd + QStringLiteral("/tmp/camera/")));
    EXPECT_NEAR(double(test::probed(out).durationMs().value_or(0)), 2000.0, 150.0);
    ASSERT_FALSE(runner->runs.isEmpty());
    // The folder's apostrophe is in its quoted form, and the other odd characters stand in the
    // list unchanged.
    EXPECT_TRUE(runner->runs.first().lists.value(0).contains(QStringLiteral("it'\\''s #1 \\ -x: é")));
}

TEST_F(CaptionBurnerTest, ALineBreakWorksInTheSourceNameAndIsRefusedInTheWorkFolder)
{
    // The source reaches FFmpeg as an argument, where a line break is just a
    // character; a concat list line cannot hold one.
    const QString source = root() + QStringLiteral("/two\nlines.mp4");
    ASSERT_TRUE(QFile::copy(test::Clips::get().withSound, source));
    const QString out = test::runSync(burnCaptions(source, {line(0s, 1s, "x")}, 0us, 2s), 60s);
    EXPECT_NEAR(double(test::probed(out).durationMs().value_or(0)), 2000.0, 150.0);

    PlatformFolders::setRootForTesting(root() + QStringLiteral("/work\nfolder"));
    // The first burn succeeded and left its runs here; they would hide whether the refused one
    // started any.
    runner->runs.clear();
    // The path is refused before any run, with a sentence that names the cause, rather than by a
    // list that FFmpeg would misread.
    EXPECT_EQ(test::raised(burnCaptions(source, {line(0s, 1s, "x")}, 0us, 2s), 60s),
              QStringLiteral("Could not add the captions: the work folder's path holds a line break."));
    EXPECT_TRUE(runner->runs.isEmpty());
    EXPECT_EQ(test::bytesOf(source), test::bytesOf(test::Clips::get().withSound));
}

// burnCaptions has to make its own folder first and so meets the refusal itself, with the path in
// the exception. trimVideo ends in a sentence of its own and leaves one line in the log.
TEST_F(CaptionBurnerTest, AWorkFolderThatTakesNothingEndsInTheFileSystemErrorOrTheRunsSentence)
{
    // The source lies beside the work folder, both handed to a plain user; the
    // work folder then refuses new files, as a full disk would.
    const QString source = root() + QStringLiteral("/source.mp4");
    ASSERT_TRUE(QFile::copy(test::Clips::get().withSound, source));
    const QByteArray before = test::bytesOf(source);
    ASSERT_TRUE(QDir().mkpath(camera()));
    // Permission bits do not hold back the root user, so the test goes on as a plain one. The
    // source and the work folder are made first, to be handed over together with the root folder.
    test::PlainUser user(root());
    ASSERT_TRUE(user.permissionsApply());
    // Without the write bit the folder can still be listed and entered, but nothing can be created
    // in it.
    ASSERT_TRUE(QFile::setPermissions(camera(), QFile::ReadOwner | QFile::ExeOwner));
    test::LogCapture log;
    try {
        test::runSync(burnCaptions(source, {line(0s, 1s, "x")}, 0us, 2s), 60s);
        ADD_FAILURE() << "no exception";
    } catch (const FileSystemError& e) {
        EXPECT_TRUE(e.path().startsWith(camera() + QStringLiteral("/captions-"))) << e.what();
    }
    const QString message = test::raised(trimVideo(source, 1s, false, 0us), 60s);
    EXPECT_EQ(message, QStringLiteral("Could not trim the video."));
    EXPECT_EQ(log.startingWith(QStringLiteral("trim video: ")).size(), 1);
    // Gives the write bit back so that the folder can be cleared away later; the next check shows
    // that neither attempt left anything in it.
    QFile::setPermissions(camera(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(QDir(camera()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(test::bytesOf(source), before);
}

TEST_F(CaptionBurnerTest, TheEstimateFollowsTheClock)
{
    // Every look at the clock is 40 s later: each part takes 40 s.
    qint64 calls = 0;
    Clock::Override moving([&calls] { return QDateTime::fromMSecsSinceEpoch(1700000000000 + 40000 * calls++); });
    QStringList statuses;
    // The control is built directly, without a VideoJob, and its callback receives the progress.
    auto control = std::make_shared<VideoControl>([&statuses](const VideoProgress& progress) {
        if (statuses.isEmpty() || statuses.last() != progress.status)
            statuses << progress.status;
    });
    test::LogCapture log;
    test::runSync(burnCaptions(test::Clips::get().long150, {line(1s, 2s, "x")}, 0us, 150s, control), 120s);
    // Two parts are encoded side by side, so which ends first and how many
    // looks at the clock fall into each part vary; the text names the first
    // part not yet done, with an estimate once a part is done.
    // (The numbers themselves follow the rule the status table checks.)
    ASSERT_GE(statuses.size(), 2) << statuses.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(statuses[0], QStringLiteral("Adding captions: minute 1 of 3"));
    // Minute 1 is allowed together with an estimate: when the second part ends before the first,
    // the text still names the first.
    const QRegularExpression later(QStringLiteral("^Adding captions: minute [123] of 3 · about (a minute|[0-9]+ min) left$"));
    for (int n = 1; n < statuses.size(); ++n)
        EXPECT_TRUE(later.match(statuses[n]).hasMatch()) << statuses[n].toStdString();
    for (const char* minute : {"1", "2", "3"})
        EXPECT_EQ(log.startingWith(QStringLiteral("caption video: minute %1 of 3 took ").arg(QLatin1String(minute))).size(), 1);
}

} // namespace
} // namespace norvo
