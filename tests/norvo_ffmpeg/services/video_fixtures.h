#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <norvo/services/ffmpeg_runner.h>
#include <norvo/services/service_registry.h>

#include "ffmpeg_wrapper_plugin.h"
#include "norvo_media/services/camera_media_io.h"
#include "norvo_media_library/media_fixtures.h"
#include "platform/platform_folders.h"
#include "plugins/plugin_test_support.h"
#include "support/run_sync.h"

namespace norvo::test {

/** @brief The clips every test of this binary shares, made once into one temporary folder. */
struct Clips
{
    QString withSound;   // 2 s, testsrc2 + sine
    QString silent;      // 2 s, no sound stream
    QString long150;     // 150 s with sound
    QString minute;      // exactly 60 s, no sound
    QString turned;      // 160 x 90 coded, display matrix -90
    QString notVideo;    // a text file
    QString empty;       // 0 bytes

    static const Clips& get();
};

// Makes a 160 x 90 clip at 10 frames a second; sound from a sine when asked.
inline void makeTestClip(const QString& path, double seconds, bool sound)
{
    QStringList arguments{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                          QStringLiteral("testsrc2=size=160x90:rate=10")};
    if (sound)
        arguments << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
                  << QStringLiteral("sine=frequency=440:sample_rate=44100");
    arguments << QStringLiteral("-t") << QString::number(seconds) << QStringLiteral("-c:v")
              << QStringLiteral("mpeg4") << QStringLiteral("-q:v") << QStringLiteral("5");
    if (sound)
        arguments << QStringLiteral("-c:a") << QStringLiteral("aac");
    arguments << path;
    makeMedia(arguments);
}

// Fills `root` with the clips and names them in `made`; `create` makes the files.
inline void clipsIn(const QString& root, Clips& made, bool create)
{
    made.withSound = root + QStringLiteral("/sound.mp4");
    made.silent = root + QStringLiteral("/silent.mp4");
    made.long150 = root + QStringLiteral("/long.mp4");
    made.minute = root + QStringLiteral("/minute.mp4");
    made.turned = root + QStringLiteral("/turned.mp4");
    made.notVideo = root + QStringLiteral("/notes.mp4");
    made.empty = root + QStringLiteral("/empty.mp4");
    if (!create)
        return;
    makeTestClip(made.withSound, 2, true);
    makeTestClip(made.silent, 2, false);
    makeTestClip(made.long150, 150, true);
    makeTestClip(made.minute, 60, false);
    makeMedia({QStringLiteral("-i"), made.silent, QStringLiteral("-c"), QStringLiteral("copy"),
               QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=-90"), made.turned});
    QFile text(made.notVideo);
    if (!text.open(QIODevice::WriteOnly) || text.write("these are words, not frames\n") < 0)
        throw std::runtime_error("could not write the text file");
    text.close();
    QFile(made.empty).open(QIODevice::WriteOnly);
}

// The clips are made once per build folder, not once per test process
// (CTest runs every test in a process of its own): into a folder of their
// own first, which then takes its final name in one rename, so a process
// never sees half of them. Tests copy a clip before they change it.
inline const Clips& Clips::get()
{
    static std::optional<Clips> clips;
    if (clips)
        return *clips;
    const QString parent = qEnvironmentVariable("NORVO_BUILD_DIR", QDir::tempPath()) +
                           QStringLiteral("/test_media");
    const QString ready = parent + QStringLiteral("/ffmpeg_clips-1");
    Clips made;
    if (!QFile::exists(ready)) {
        QDir().mkpath(parent);
        QTemporaryDir fresh(parent + QStringLiteral("/making-XXXXXX"));
        clipsIn(fresh.path(), made, true);
        // Another process may have finished first; its clips are the same.
        if (QDir().rename(fresh.path(), ready))
            fresh.setAutoRemove(false);
    }
    clipsIn(ready, made, false);
    clips = made;
    return *clips;
}

/** @brief One run as the recording runner saw it. */
struct SeenRun
{
    QStringList arguments;
    // The concat lists the run reads, as they were when it started.
    QStringList lists;
};

/** @brief The real runner of the plug-in with hooks: it keeps every argument
 *  list, and a test may act just before a run starts (to fail it, stop it or
 *  take a file away), which is what cannot be made to happen on purpose. */
class HookedRunner : public FfmpegRunner
{
public:
    // Returns the arguments to run instead (the same ones to pass through).
    using BeforeStart = std::function<QStringList(const QStringList& arguments)>;
    using OnReport = std::function<void(const QStringList& arguments)>;

    explicit HookedRunner(FfmpegRunner* real) : m_real(real) {}

    std::unique_ptr<FfmpegSession> start(const QStringList& arguments,
                                         StatisticsListener onStatistics) override
    {
        SeenRun seen{arguments, {}};
        for (qsizetype i = 0; i + 1 < arguments.size(); ++i) {
            if (arguments[i] == QLatin1String("concat")) {
                QFile list(arguments[i + 4]);
                list.open(QIODevice::ReadOnly);
                seen.lists << QString::fromUtf8(list.readAll());
            }
        }
        runs.append(seen);
        QStringList actual = beforeStart ? beforeStart(arguments) : arguments;
        if (onReport && onStatistics) {
            StatisticsListener inner = std::move(onStatistics);
            OnReport hook = onReport;
            onStatistics = [inner, hook, arguments](const FfmpegStatistics& statistics) {
                inner(statistics);
                hook(arguments);
            };
        }
        return m_real->start(actual, std::move(onStatistics));
    }
    QCoro::Task<MediaInfo> probe(QString path) override { return m_real->probe(path); }

    QList<SeenRun> runs;
    BeforeStart beforeStart;
    OnReport onReport;

private:
    FfmpegRunner* m_real;
};

// A run whose output is the given file.
inline bool writes(const QStringList& arguments, const QString& fileEnd)
{
    return !arguments.isEmpty() && arguments.last().endsWith(fileEnd);
}

// A part's or the join's run, by its output.
inline bool isPart(const QStringList& arguments, int part)
{
    return writes(arguments, QStringLiteral("/part-%1.mp4").arg(part, 4, 10, QLatin1Char('0')));
}
inline bool isJoin(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("1:a?")) && arguments.contains(QStringLiteral("concat"));
}

// A real FFmpeg run that fails with FFmpeg's own log: an option it does not know.
inline QStringList failing(QStringList arguments)
{
    arguments.prepend(QStringLiteral("-no_such_option_here"));
    return arguments;
}

/** @brief The real runner behind the hooks, a temporary folder as the platform folders. */
class VideoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Clips::get();
        // Registered the way the host does, but kept here: the hooked runner
        // takes its place in the registry.
        NorvoPluginRegistrar registrar{};
        registrar.abi_version = NORVO_PLUGIN_ABI_VERSION;
        registrar.plugin_name = "ffmpeg_wrapper";
        registrar.add_service = [](NorvoPluginRegistrar*, const char*, void* service,
                                   void (*release)(void*)) {
            s_real = std::unique_ptr<void, void (*)(void*)>(service, release);
        };
        NorvoFfmpegWrapperPluginRegisterWithRegistrar(&registrar);
        ASSERT_TRUE(s_real);
        auto hooked = std::make_unique<HookedRunner>(static_cast<FfmpegRunner*>(s_real.get()));
        runner = hooked.get();
        ServiceRegistry::instance().put<FfmpegRunner>(std::move(hooked));
        PlatformFolders::setRootForTesting(m_root.path());
    }
    void TearDown() override
    {
        ServiceRegistry::instance().clear();
        s_real.reset();
        PlatformFolders::setRootForTesting(QString());
    }

    QString root() const { return m_root.path(); }
    QString camera() const { return PlatformFolders::temporary() + QStringLiteral("/camera"); }
    QStringList cameraFiles(const QString& filter) const
    {
        return QDir(camera()).entryList({filter}, QDir::Files);
    }

    HookedRunner* runner = nullptr;

private:
    QTemporaryDir m_root;
    static inline std::unique_ptr<void, void (*)(void*)> s_real{nullptr, [](void*) {}};
};

// The sentence a video operation raised; a failure of the test when it gave
// a result instead. Any other exception goes on to fail the test.
inline QString raised(QCoro::Task<QString> task, std::chrono::milliseconds timeout)
{
    try {
        runSync(std::move(task), timeout);
        ADD_FAILURE() << "the operation gave a result";
    } catch (const CameraMediaException& e) {
        return e.message();
    }
    return {};
}

inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The prober's answer for a file, straight from ffprobe.
inline MediaInfo probed(const QString& path)
{
    return runSync(ServiceRegistry::instance().get<FfmpegRunner>()->probe(path),
                   std::chrono::seconds(30));
}

inline bool hasStream(const MediaInfo& info, const QString& type)
{
    for (const MediaStream& stream : info.streams) {
        if (stream.type == type)
            return true;
    }
    return false;
}

} // namespace norvo::test
