/*
 * Proves that video thumbnails come from the FFmpeg runner the plug-in registers, and that they
 * arrive fitted, upright or with a usable error. The fixture lets the plug-in hand over its
 * service, wraps it in a recorder and puts that into the service registry. The tests then call
 * LocalThumbnails::make, decode the bytes it returns and look in the recorded argument lists for
 * the run behind them. The recorder merely borrows the real runner, so teardown has to empty the
 * registry before it releases the plug-in's object.
 */
#include <chrono>

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

#include <norvo/services/ffmpeg_runner.h>
#include <norvo/services/service_registry.h>

#include "ffmpeg_wrapper_plugin.h"
#include "norvo_media_library/local_thumbnails.h"
#include "norvo_media_library/media_fixtures.h"
#include "plugins/plugin_test_support.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

// Passes every run on to the real runner of the plug-in and keeps the
// argument lists, so the test can tell that the runner did the work.
class RecordingRunner : public FfmpegRunner
{
public:
    // Both pointers are borrowed: the fixture owns the runner and the list, and they have to
    // outlive this object.
    RecordingRunner(FfmpegRunner* real, QList<QStringList>* runs) : m_real(real), m_runs(runs) {}

    std::unique_ptr<FfmpegSession> start(const QStringList& arguments,
                                         StatisticsListener onStatistics) override
    {
        // Noted before the call is passed on, so a run that fails to start is still counted.
        m_runs->append(arguments);
        return m_real->start(arguments, std::move(onStatistics));
    }
    // Probes are passed on unrecorded, which keeps the size of the list equal to the number of
    // sessions asked for.
    QCoro::Task<MediaInfo> probe(QString path) override { return m_real->probe(path); }

private:
    FfmpegRunner* m_real;
    QList<QStringList>* m_runs;
};

class VideoThumbnailRunnerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NorvoPluginRegistrar registrar{};
        registrar.abi_version = NORVO_PLUGIN_ABI_VERSION;
        registrar.plugin_name = "ffmpeg_wrapper";
        // The lambda captures nothing, so it reaches the fixture through the static s_real. The
        // plug-in's own release function becomes the deleter, and the object is freed by the side
        // that made it.
        registrar.add_service = [](NorvoPluginRegistrar*, const char*, void* service,
                                   void (*release)(void*)) {
            s_real = std::unique_ptr<void, void (*)(void*)>(service, release);
        };
        NorvoFfmpegWrapperPluginRegisterWithRegistrar(&registrar);
        ASSERT_TRUE(s_real);
        ServiceRegistry::instance().put<FfmpegRunner>(
            std::make_unique<RecordingRunner>(static_cast<FfmpegRunner*>(s_real.get()), &runs));
    }
    void TearDown() override
    {
        ServiceRegistry::instance().clear();
        s_real.reset();
    }

    QList<QStringList> runs;
    // A unique_ptr with a function pointer as deleter can't be default-constructed, hence the
    // deleter that does nothing until the plug-in delivers.
    static inline std::unique_ptr<void, void (*)(void*)> s_real{nullptr, [](void*) {}};
};

TEST_F(VideoThumbnailRunnerTest, RegisteredRunnerGrabsTheFrame)
{
    test::TestDir dir;
    const QString clip = test::makeClip(dir.path(QStringLiteral("clip.mp4")), 160, 120);
    const auto bytes = test::runSync(LocalThumbnails::make(clip, CameraKind::video, 80), 30s);
    ASSERT_TRUE(bytes.has_value());
    QBuffer buffer;
    buffer.setData(*bytes);
    // 160 x 120 fitted within 80 is halved on both sides: 80 x 60.
    EXPECT_EQ(QImageReader(&buffer).read().size(), QSize(80, 60));
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs.first().contains(clip));
}

TEST_F(VideoThumbnailRunnerTest, AFrameStandsUprightWhetherAMatrixOrATagTurnsIt)
{
    // The 180 degree case expects the same portrait size as the quarter turns, so makeTurnedClip
    // has to give a clip that is portrait once upright, whatever the angle.
    const struct
    {
        const char* file;
        test::TurnKept kept;
        int degrees;
    } cases[] = {{"matrix90.mp4", test::TurnKept::displayMatrix, 90},
                 {"matrix270.mp4", test::TurnKept::displayMatrix, 270},
                 {"tag90.mkv", test::TurnKept::rotateTag, 90},
                 {"tag180.mkv", test::TurnKept::rotateTag, 180},
                 {"tag270.mkv", test::TurnKept::rotateTag, 270}};
    test::TestDir dir;
    for (const auto& turn : cases) {
        SCOPED_TRACE(turn.file);
        const QString clip =
            test::makeTurnedClip(dir.path(QString::fromLatin1(turn.file)), turn.kept, turn.degrees);
        const auto bytes = test::runSync(LocalThumbnails::make(clip, CameraKind::video, 80), 30s);
        ASSERT_TRUE(bytes.has_value());
        QBuffer buffer;
        buffer.setData(*bytes);
        const QImage frame = QImageReader(&buffer).read();
        // Fitted within 80 x 80 as it stands upright.
        EXPECT_EQ(frame.size(), QSize(45, 80));
        // The size can't tell a turn of 90 from one of 270, since both end up portrait; the
        // picture's content can.
        EXPECT_TRUE(test::standsUpright(frame));
    }
}

TEST_F(VideoThumbnailRunnerTest, FailedRunIsReportedWithFfmpegsReason)
{
    test::TestDir dir;
    const QString notVideo = dir.file(QStringLiteral("fake.mp4"), "nothing here");
    try {
        test::runSync(LocalThumbnails::make(notVideo, CameraKind::video, 80), 30s);
        FAIL() << "a file that is no video gave a thumbnail";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("fake.mp4")) ||
                    QString::fromUtf8(e.what()).contains(QStringLiteral("Invalid data")))
            << e.what();
    }
    // One run, though it failed: the error came after the runner was asked, and no second try was
    // made.
    EXPECT_EQ(runs.size(), 1);
}

} // namespace
} // namespace norvo
