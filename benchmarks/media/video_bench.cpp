// video_bench trim CLIP START_S END_S
// video_bench captions CLIP LINES
// Runs trimVideo or burnCaptions once through the real FFmpeg runner, with
// the work folder under $TMPDIR, and prints "seconds=S" for the operation
// alone (the program's own start is left out, as the hand-run FFmpeg of the
// comparison has none to speak of).
#include <chrono>
#include <cstdio>
#include <memory>

#include <QDir>
#include <QGuiApplication>
#include <QTimer>

#include <QCoroTask>

#include <norvo/plugin_registrar.h>
#include <norvo/services/service_registry.h>

#include "ffmpeg_wrapper_plugin.h"
#include "norvo_ffmpeg/services/ffmpeg_media_io.h"

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: video_bench trim CLIP START_S END_S | captions CLIP LINES\n");
        return 2;
    }
    NorvoPluginRegistrar registrar{};
    registrar.abi_version = NORVO_PLUGIN_ABI_VERSION;
    registrar.plugin_name = "ffmpeg_wrapper";
    registrar.add_service = [](NorvoPluginRegistrar*, const char* name, void* service,
                               void (*release)(void*)) {
        norvo::ServiceRegistry::instance().add(name, service, release);
    };
    NorvoFfmpegWrapperPluginRegisterWithRegistrar(&registrar);

    using namespace std::chrono;
    const QString mode = args[1];
    const QString clip = QDir(args[2]).absolutePath();
    int code = 0;
    auto run = [&]() -> QCoro::Task<void> {
        const auto start = steady_clock::now();
        try {
            QString out;
            if (mode == QLatin1String("trim")) {
                out = co_await norvo::trimVideo(clip, seconds(args.value(4).toInt()), false,
                                                seconds(args[3].toInt()));
            } else {
                // Lines of 4 s with 2 s between them, as subtitles go.
                QList<norvo::TimedWords> lines;
                for (int i = 0; i < args[3].toInt(); ++i)
                    lines.append({seconds(6 * i + 1), seconds(6 * i + 5),
                                  QStringLiteral("Caption line number %1 of the benchmark").arg(i + 1)});
                out = co_await norvo::burnCaptions(clip, lines, microseconds(0), hours(10));
            }
            const double took = duration<double>(steady_clock::now() - start).count();
            std::printf("seconds=%.3f out=%s\n", took, qPrintable(out));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            code = 1;
        }
        norvo::ServiceRegistry::instance().clear();
        QCoreApplication::exit(code);
    };
    QTimer::singleShot(0, [&] { run(); });
    return app.exec();
}
