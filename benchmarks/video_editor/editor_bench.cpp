// editor_bench open CLIP        seconds from asking for the editor to its first painted frame
// editor_bench bare CLIP        the same for a bare QMediaPlayer with a QVideoWidget
// editor_bench bare-sound CLIP  the same with an audio output on the bare player
// editor_bench playback CLIP    frames the editor paints in 5 s of playback, mirrored and turned
// editor_bench trim CLIP S E    seconds of Done with only a trim from S to E seconds
// Prints "seconds=..." or "frames=...", and "made=PATH" for a trim. The
// drafts and work files go under $TMPDIR.
#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QAudioOutput>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <QCoroTask>

#include <norvo/plugin_registrar.h>
#include <norvo/services/service_registry.h>
#include <norvo/services/video_player.h>

#include "audio_player_plugin.h"
#include "ffmpeg_wrapper_plugin.h"
#include "norvo_ffmpeg/services/ffmpeg_media_io.h"
#include "norvo_media/services/media_drafts.h"
#include "norvo_ui/bars/norvo_bar_confirm.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_video_editor/ui/shaped_picture.h"
#include "norvo_video_editor/ui/video_edit_page.h"
#include "platform/platform_folders.h"
#include "video_player_plugin.h"

namespace {

using namespace norvo;

void registerPlugin(void (*registerWith)(NorvoPluginRegistrar*), const char* name)
{
    NorvoPluginRegistrar registrar{};
    registrar.abi_version = NORVO_PLUGIN_ABI_VERSION;
    registrar.plugin_name = name;
    registrar.add_service = [](NorvoPluginRegistrar*, const char* service, void* object,
                               void (*release)(void*)) {
        ServiceRegistry::instance().add(service, object, release);
    };
    registerWith(&registrar);
}

// Runs the event loop until `done` holds or `seconds` pass; false on the deadline.
// The loop sleeps between events: processEvents with a time limit never
// waits, and a spinning loop would take a core from the FFmpeg or GStreamer
// threads being timed. `done` is set from an event, so it is seen at once;
// the timer only wakes the loop to look at the deadline.
template<typename Done>
bool waitFor(Done done, int seconds)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(50);
    while (!done()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

struct Editor
{
    Navigator navigator;
    std::optional<QCoro::Task<std::optional<QString>>> editing;
    VideoEditPage* page = nullptr;

    explicit Editor(const QString& clip)
    {
        navigator.pushPage([] { return new QWidget; });
        navigator.resize(720, 1000);
        navigator.show();
        editing.emplace(editVideo(navigator.top()->widget(), clip));
        page = qobject_cast<VideoEditPage*>(navigator.top()->widget());
    }
};

// `withSound`: the player also has an audio output, as the editor's has
// for the song and the video's own sound.
int bare(const QString& clip, bool withSound)
{
    // Timed from nothing, as the editor is: making the player is part of
    // its first frame (the first player of a process starts GStreamer).
    QElapsedTimer clock;
    clock.start();
    QVideoWidget widget;
    widget.resize(720, 405);
    widget.show();
    QMediaPlayer player;
    QAudioOutput sound;
    if (withSound)
        player.setAudioOutput(&sound);
    qint64 paintedNs = 0;
    QObject::connect(widget.videoSink(), &QVideoSink::videoFrameChanged, &widget,
                     [&](const QVideoFrame& frame) {
                         if (!frame.isValid() || paintedNs)
                             return;
                         widget.repaint();
                         paintedNs = clock.nsecsElapsed();
                     });
    player.setVideoOutput(&widget);
    player.setSource(QUrl::fromLocalFile(clip));
    player.pause();
    if (!waitFor([&] { return paintedNs > 0; }, 60))
        return 1;
    std::printf("seconds=%.3f\n", paintedNs / 1e9);
    return 0;
}

int open(const QString& clip)
{
    QElapsedTimer clock;
    clock.start();
    Editor editor(clip);
    // Timed at the paint itself, not when the loop next looks.
    qint64 paintedNs = 0;
    ShapedPicture* watched = nullptr;
    if (!waitFor([&] {
            if (ShapedPicture* picture = editor.page->picture(); picture && !watched) {
                watched = picture;
                QObject::connect(picture, &ShapedPicture::framePainted, picture, [&] {
                    if (!paintedNs)
                        paintedNs = clock.nsecsElapsed();
                });
                if (picture->paintedFrames() > 0)
                    paintedNs = clock.nsecsElapsed();
            }
            return paintedNs > 0 || !editor.page->errorText().isEmpty();
        }, 60) || !paintedNs)
        return 1;
    std::printf("seconds=%.3f\n", paintedNs / 1e9);
    return 0;
}

int playback(const QString& clip)
{
    MediaDrafts::instance().save(clip, QJsonObject{{QStringLiteral("mirror"), QStringLiteral("selfie")},
                                                   {QStringLiteral("turns"), 1}});
    Editor editor(clip);
    if (!waitFor([&] { return editor.page->isOpen(); }, 60))
        return 1;
    ShapedPicture* picture = editor.page->picture();
    VideoPlayer* player = editor.page->player();
    player->play();
    if (!waitFor([&] { return player->isPlaying() && player->positionMs() > 0; }, 30))
        return 1;
    const qint64 before = picture->paintedFrames();
    const qint64 from = player->positionMs();
    QElapsedTimer clock;
    clock.start();
    waitFor([&] { return clock.elapsed() >= 5000; }, 10);
    const qint64 frames = picture->paintedFrames() - before;
    std::printf("frames=%lld over %.2f s of wall time, %.2f s of video: %.1f fps\n",
                static_cast<long long>(frames), clock.elapsed() / 1000.0,
                (player->positionMs() - from) / 1000.0, frames / (clock.elapsed() / 1000.0));
    MediaDrafts::instance().save(clip, QJsonObject{});
    return 0;
}

int trim(const QString& clip, double startS, double endS)
{
    MediaDrafts::instance().save(clip, QJsonObject{{QStringLiteral("start"), startS * 1000},
                                                   {QStringLiteral("end"), endS * 1000}});
    Editor editor(clip);
    // Done is timed alone: the page has finished opening, its look at the
    // file with FFmpeg included.
    bool probed = false;
    QObject::connect(editor.page, &VideoEditPage::probed, editor.page, [&] { probed = true; });
    if (!waitFor([&] { return editor.page->isOpen() && probed; }, 60))
        return 1;
    std::optional<QString> made;
    bool done = false;
    QElapsedTimer clock;
    qint64 tookNs = 0;
    // Timed where the result reaches its waiter, as the app's caller gets it:
    // the page's teardown (its player stopping) comes after, as cleanup.
    auto watch = [&]() -> QCoro::Task<void> {
        made = co_await std::move(*editor.editing);
        tookNs = clock.nsecsElapsed();
        done = true;
    };
    auto watching = watch();
    clock.start();
    editor.page->doneButton()->button()->click();
    // The source back means the draft's range was not restored and nothing was
    // made: no time to count.
    if (!waitFor([&] { return done; }, 600) || !made || *made == clip)
        return 1;
    std::printf("seconds=%.3f\nmade=%s\n", tookNs / 1e9, qPrintable(*made));
    return 0;
}

// trimVideo alone, for telling the editor's own time from the operation's.
int trimOperation(const QString& clip, double startS, double endS)
{
    bool done = false;
    QElapsedTimer clock;
    qint64 tookNs = 0;
    auto run = [&]() -> QCoro::Task<void> {
        co_await trimVideo(clip, std::chrono::milliseconds(qint64(endS * 1000)), false,
                           std::chrono::milliseconds(qint64(startS * 1000)));
        tookNs = clock.nsecsElapsed();
        done = true;
    };
    clock.start();
    auto running = run();
    if (!waitFor([&] { return done; }, 600))
        return 1;
    std::printf("seconds=%.3f\n", tookNs / 1e9);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: editor_bench open|bare|playback CLIP | trim CLIP START_S END_S\n");
        return 2;
    }
    PlatformFolders::setRootForTesting(QDir::tempPath());
    registerPlugin(NorvoVideoPlayerPluginRegisterWithRegistrar, "video_player");
    registerPlugin(NorvoAudioPlayerPluginRegisterWithRegistrar, "audio_player");
    registerPlugin(NorvoFfmpegWrapperPluginRegisterWithRegistrar, "ffmpeg_wrapper");
    const QString mode = args[1];
    const QString clip = QDir(args[2]).absolutePath();
    int code = 2;
    if (mode == QLatin1String("bare"))
        code = bare(clip, false);
    else if (mode == QLatin1String("bare-sound"))
        code = bare(clip, true);
    else if (mode == QLatin1String("open"))
        code = open(clip);
    else if (mode == QLatin1String("playback"))
        code = playback(clip);
    else if (mode == QLatin1String("trimop") && args.size() >= 5)
        code = trimOperation(clip, args[3].toDouble(), args[4].toDouble());
    else if (mode == QLatin1String("trim") && args.size() >= 5)
        code = trim(clip, args[3].toDouble(), args[4].toDouble());
    // Drafts are written behind; let the last one land before the players go.
    waitFor([] { return false; }, 1);
    ServiceRegistry::instance().clear();
    return code;
}
