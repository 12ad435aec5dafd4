/*
 * Runs real ffmpeg and ffprobe programs through the registered runner on small generated clips. A
 * conversion is started either as one awaited run or as a session that can be watched and
 * cancelled; both end in a result with a return code and a log. A failed conversion is still a
 * result, while a program that cannot start, or a file that cannot be probed, comes out as an
 * exception. The turn tests check how a rotation stored in the file is reported.
 */
#include <chrono>
#include <ostream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <norvo/services/ffmpeg_runner.h>

#include "ffmpeg_wrapper_plugin.h"
#include "plugins/plugin_test_support.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

class FfmpegWrapperPluginTest : public test::PluginTest
{
protected:
    void SetUp() override
    {
        test::registerPlugin(NorvoFfmpegWrapperPluginRegisterWithRegistrar, "ffmpeg_wrapper");
        runner = ServiceRegistry::instance().get<FfmpegRunner>();
        ASSERT_NE(runner, nullptr);
    }

    void TearDown() override
    {
        // Cleared here and not in the test that sets them, so that they are gone for the next test
        // even if that one stops early.
        qunsetenv("NORVO_FFMPEG");
        qunsetenv("NORVO_FFPROBE");
        PluginTest::TearDown();
    }

    FfmpegRunner* runner = nullptr;
    test::TestDir dir;
};

TEST_F(FfmpegWrapperPluginTest, ConvertsAClipReportingTimeStatisticsAndReturnCodeZero)
{
    const QString clip = test::makeClip(dir.path(QStringLiteral("in.mp4")));
    const QString out = dir.path(QStringLiteral("out file.mp4"));
    std::vector<FfmpegStatistics> reports;

    // The output name holds a space, which works only if each list element reaches the program as
    // a single argument. -y lets ffmpeg overwrite without asking.
    const FfmpegResult result = test::runSync(
        runner->run({QStringLiteral("-y"), QStringLiteral("-i"), clip, QStringLiteral("-vf"),
                     QStringLiteral("hflip"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                     QStringLiteral("-c:a"), QStringLiteral("aac"), out},
                    [&](const FfmpegStatistics& s) { reports.push_back(s); }),
        30s);

    EXPECT_EQ(result.returnCode, 0) << result.log.toStdString();
    EXPECT_TRUE(result.succeeded());
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.log.contains(QStringLiteral("Output #0"))) << result.log.toStdString();
    // Must stop the test when it fails, because back() on an empty vector is undefined.
    ASSERT_FALSE(reports.empty());
    // The last report covers the whole second that was written.
    EXPECT_NEAR(static_cast<double>(reports.back().timeMs), 1000.0, 100.0);
    EXPECT_EQ(reports.back().frame, 10);
    EXPECT_GT(reports.back().sizeBytes, 0);
    EXPECT_TRUE(dir.exists(QStringLiteral("out file.mp4")));

    const MediaInfo info = test::runSync(runner->probe(out));
    ASSERT_TRUE(info.durationMs().has_value());
    EXPECT_NEAR(static_cast<double>(*info.durationMs()), 1000.0, 100.0);
    ASSERT_NE(info.firstVideo(), nullptr);
    // Mirroring the picture leaves its size as it was, and the two streams counted below are video
    // and audio.
    EXPECT_EQ(info.firstVideo()->width, 64);
    EXPECT_EQ(info.firstVideo()->height, 48);
    EXPECT_EQ(info.firstVideo()->rotation, 0);
    EXPECT_EQ(info.firstVideo()->properties.value(QStringLiteral("codec_name")).toString(),
              QStringLiteral("mpeg4"));
    EXPECT_EQ(info.streams.size(), 2);
    EXPECT_TRUE(info.format.value(QStringLiteral("format_name")).toString().contains("mp4"));
}

TEST_F(FfmpegWrapperPluginTest, BadInputGivesANonZeroCodeAndALogNamingTheError)
{
    const QString missing = dir.path(QStringLiteral("missing.mp4"));
    auto session = runner->start(
        {QStringLiteral("-y"), QStringLiteral("-i"), missing, dir.path(QStringLiteral("out.mp4"))});
    const FfmpegResult result = test::runSync(session->finished());

    // ffmpeg did start here, so its failure is told by the code and the log, not by an exception.
    EXPECT_NE(result.returnCode, 0);
    EXPECT_FALSE(result.cancelled);
    EXPECT_TRUE(result.log.contains(QStringLiteral("No such file or directory")))
        << result.log.toStdString();
    EXPECT_FALSE(session->isRunning());
    // The session keeps its result after finishing, so it can be asked again without waiting.
    ASSERT_TRUE(session->result().has_value());
    EXPECT_EQ(session->result()->returnCode, result.returnCode);
    EXPECT_FALSE(dir.exists(QStringLiteral("out.mp4")));
}

TEST_F(FfmpegWrapperPluginTest, CancelStopsARunningConversion)
{
    // Declared before the session because the callback holds a reference to it, and locals are
    // destroyed in reverse order.
    bool reported = false;
    // -re paces the reading at real time, so this run lasts ten minutes
    // unless it is stopped.
    auto session = runner->start(
        {QStringLiteral("-re"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
         QStringLiteral("testsrc=size=64x48:rate=10"), QStringLiteral("-t"), QStringLiteral("600"),
         QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")},
        [&](const FfmpegStatistics&) { reported = true; });
    // The first report proves that the conversion is under way, so the cancel meets a running
    // program and not one still starting.
    ASSERT_TRUE(test::waitUntil([&] { return reported; }, 10s));
    EXPECT_TRUE(session->isRunning());

    session->cancel();
    // Ten seconds is far below the ten minutes of the run, so only the cancel can end it in time.
    const FfmpegResult result = test::runSync(session->finished(), 10s);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.succeeded());
    EXPECT_FALSE(session->isRunning());
}

TEST_F(FfmpegWrapperPluginTest, ProbeReadsTheTurnOfAPortraitVideo)
{
    const QString clip = test::makeClip(dir.path(QStringLiteral("clip.mp4")));
    const QString turned = dir.path(QStringLiteral("turned.mp4"));
    // The muxer turns a "rotate" tag into a display matrix when copying, as
    // phones record it.
    test::makeMedia({QStringLiteral("-i"), clip, QStringLiteral("-c"), QStringLiteral("copy"),
                     QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=90"), turned});

    const MediaInfo info = test::runSync(runner->probe(turned));
    ASSERT_NE(info.firstVideo(), nullptr);
    EXPECT_EQ(info.firstVideo()->rotation, 90);
    // The width stays as stored, 64, and is not swapped with the height; the turn is reported
    // apart from it.
    EXPECT_EQ(info.firstVideo()->width, 64);
    EXPECT_TRUE(info.firstVideo()->properties.contains(QStringLiteral("side_data_list")));
}

// One turned clip and what the probe must say about it. rotation is folded to 90 or 180, since
// turns of 90 and 270 both swap width and height. tagTurn keeps the full turn of a rotate tag, so
// -90 gives 270, and is 0 when a display matrix holds the turn.
struct TurnCase
{
    const char* name;
    test::TurnKept kept;
    int degrees;
    // What the probe reports: the turn's size, and the part left to the painter.
    int rotation;
    int tagTurn;

    // Found by gtest through the argument's type; without it a failing case would be printed as
    // raw bytes.
    friend void PrintTo(const TurnCase& value, std::ostream* out) { *out << value.name; }
};

// Joins the plugin fixture with gtest's parameter interface, so every case runs with the same
// set-up and clean-up.
class FfmpegWrapperTurnTest : public FfmpegWrapperPluginTest,
                              public ::testing::WithParamInterface<TurnCase>
{
};

TEST_P(FfmpegWrapperTurnTest, ATurnByRotateTagIsLeftToThePainterAndOneByMatrixIsNot)
{
    const TurnCase& turn = GetParam();
    // The container follows the way the turn is kept: Matroska for the rotate tag, MP4 for the
    // display matrix.
    const QString clip = test::makeTurnedClip(
        dir.path(QString::fromLatin1(turn.name) + (turn.kept == test::TurnKept::rotateTag
                                                       ? QStringLiteral(".mkv")
                                                       : QStringLiteral(".mp4"))),
        turn.kept, turn.degrees);

    const MediaInfo info = test::runSync(runner->probe(clip));
    ASSERT_NE(info.firstVideo(), nullptr);
    EXPECT_EQ(info.firstVideo()->rotation, turn.rotation);
    EXPECT_EQ(info.firstVideo()->tagTurn, turn.tagTurn);
    // The shortcut that asks for the tag's turn alone must agree with the full probe.
    EXPECT_EQ(test::runSync(runner->tagTurnOf(clip)), turn.tagTurn);
}

// The names become part of the test names, where gtest accepts no minus sign, hence "tagMinus90".
INSTANTIATE_TEST_SUITE_P(
    Cases, FfmpegWrapperTurnTest,
    ::testing::Values(TurnCase{"matrix90", test::TurnKept::displayMatrix, 90, 90, 0},
                      TurnCase{"matrix270", test::TurnKept::displayMatrix, 270, 90, 0},
                      TurnCase{"matrix180", test::TurnKept::displayMatrix, 180, 180, 0},
                      TurnCase{"tag90", test::TurnKept::rotateTag, 90, 90, 90},
                      // Matroska writes the tag's name in capitals; a negative
                      // turn is the same turn the other way round.
                      TurnCase{"tagMinus90", test::TurnKept::rotateTag, -90, 90, 270},
                      TurnCase{"tag180", test::TurnKept::rotateTag, 180, 180, 180}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

TEST_F(FfmpegWrapperPluginTest, TheTagTurnOfAFileThatCannotBeProbedIsNone)
{
    const QString text = dir.file(QStringLiteral("notes.mkv"), "this is not a video");
    // Unlike probe, which throws for such a file, this call answers 0, the same as for a video
    // without a tag.
    EXPECT_EQ(test::runSync(runner->tagTurnOf(text)), 0);
}

TEST_F(FfmpegWrapperPluginTest, ProbeOfSomethingThatIsNotMediaFailsWithTheProbersReason)
{
    const QString text = dir.file(QStringLiteral("notes.mp4"), "this is not a video");
    // Caught by hand because the message matters too: it must name the file that could not be
    // read.
    try {
        test::runSync(runner->probe(text));
        FAIL() << "probing a text file succeeded";
    } catch (const std::runtime_error& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QStringLiteral("notes.mp4")))
            << error.what();
    }
}

TEST_F(FfmpegWrapperPluginTest, ProgramsThatCannotStartAreThrownNotReportedAsARun)
{
    // The runner has existed since SetUp, so this only works if the variable is looked up when a
    // program is started. The path lies in the test's folder, where no such program exists.
    qputenv("NORVO_FFMPEG", dir.path(QStringLiteral("no-ffmpeg-here")).toUtf8());
    auto session = runner->start({QStringLiteral("-version")});
    EXPECT_THROW(test::runSync(session->finished()), std::runtime_error);
    EXPECT_FALSE(session->isRunning());
    // No program ran, so there is no return code to give and the result stays empty.
    EXPECT_FALSE(session->result().has_value());

    qputenv("NORVO_FFPROBE", dir.path(QStringLiteral("no-ffprobe-here")).toUtf8());
    EXPECT_THROW(test::runSync(runner->probe(dir.file(QStringLiteral("a.mp4"), "x"))),
                 std::runtime_error);
}

} // namespace
} // namespace norvo
