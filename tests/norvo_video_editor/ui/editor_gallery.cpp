// Renders the video editor's screens to PNG files, light and dark, for a
// person to look at: the editor with a text and a song, the mirror and
// rotation dialogs, the crop page and Done at work. Not a test.
#include <cstdio>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <norvo/services/service_registry.h>

#include "audio_player_plugin.h"
#include "ffmpeg_wrapper_plugin.h"
#include "norvo_media/services/media_drafts.h"
#include "norvo_ui/bars/norvo_bar_confirm.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "norvo_video_editor/ui/private/edit_panel.h"
#include "norvo_video_editor/ui/private/edit_controls.h"
#include "norvo_video_editor/ui/shaped_picture.h"
#include "norvo_video_editor/ui/video_edit_page.h"
#include "platform/platform_folders.h"
#include "plugins/plugin_test_support.h"
#include "support/run_sync.h"
#include "video_player_plugin.h"

using namespace norvo;
using namespace std::chrono_literals;

namespace {

// Where the pictures and the media go. main sets it before the first run.
QString g_folder;

// Saves the window as it looks now, for example as editor_crop_dark.png, and prints the path.
// Pending events are handled first so that the latest changes are in the picture.
void shoot(QWidget* window, const QString& name, bool dark)
{
    QApplication::processEvents();
    const QString path = QStringLiteral("%1/editor_%2_%3.png").arg(g_folder, name, dark ? "dark" : "light");
    window->grab().save(path);
    std::printf("%s\n", qPrintable(path));
}

// Walks one look through the whole editor: page, both dialogs, crop page, saving, captions and the
// question on leaving. Each step waits for the state it needs before the shot, and the next step
// relies on the stack being back at the editor.
void run(const QString& clip, const QString& song, bool dark)
{
    ThemeController::active()->setDarkForTesting(dark);
    QApplication::processEvents();
    // A copy of its own per look, so that each starts from its own draft.
    const QString source = g_folder + QStringLiteral("/clip_%1.mp4").arg(dark ? "dark" : "light");
    // QFile::copy does not overwrite, so a clip left by an earlier run has to go first.
    QFile::remove(source);
    QFile::copy(clip, source);
    QJsonObject text{{QStringLiteral("text"), QStringLiteral("Summer at the lake")},
                     {QStringLiteral("color"), qint64(0xFFFDD835)},
                     {QStringLiteral("boxed"), true},
                     {QStringLiteral("size"), 1.2},
                     {QStringLiteral("x"), 0.5},
                     {QStringLiteral("y"), 0.25}};
    // Saved before the editor opens on this path, so that the page starts with the text, the song
    // and a range of 7.8 seconds.
    MediaDrafts::instance().save(
        source, QJsonObject{{QStringLiteral("song"), song},
                            {QStringLiteral("songName"), QStringLiteral("Evening walk.m4a")},
                            {QStringLiteral("songVolume"), 0.6},
                            {QStringLiteral("start"), 1200},
                            {QStringLiteral("end"), 9000},
                            {QStringLiteral("captions"), QJsonArray{text}},
                            {QStringLiteral("spoken"),
                             QJsonArray{QJsonObject{{QStringLiteral("start"), 0},
                                                    {QStringLiteral("end"), 1500},
                                                    {QStringLiteral("text"), QStringLiteral("hello")}}}}});
    QWidget window;
    window.resize(480, 860);
    auto* navigator = new Navigator(&window);
    navigator->resize(window.size());
    navigator->pushPage([] { return new QWidget; });
    window.show();
    // Runs on while the code below clicks through the page, and is not awaited. The page must be
    // on the stack by the time this call returns, because the next line takes it from the top.
    auto editing = editVideo(navigator->top()->widget(), source);
    VideoEditPage* page = qobject_cast<VideoEditPage*>(navigator->top()->widget());
    test::waitUntil([&] { return page->isOpen() || !page->errorText().isEmpty(); }, 20s);
    // An open video may not have drawn anything yet; waiting for a painted frame keeps the first
    // shot from showing an empty picture.
    test::waitUntil([&] { return page->picture() && page->picture()->paintedFrames() > 0; }, 10s);
    shoot(&window, QStringLiteral("page"), dark);

    for (const auto& [tool, name] : {std::pair{page->panel()->mirrorTool(), "mirror"},
                                     std::pair{page->panel()->turnTool(), "rotation"}}) {
        tool->click();
        test::waitUntil([&] { return navigator->top()->kind() == Route::Kind::dialog; });
        // The condition is never true, so this is simply a pause of 600 ms for the screen to
        // settle. The same trick is used further down.
        test::waitUntil([] { return false; }, 600ms);
        shoot(&window, QString::fromLatin1(name), dark);
        navigator->pop();
        test::handlePosted();
    }
    page->panel()->cropTool()->click();
    // The crop tool opens a page, not a dialog, so the sign to wait for is a different widget on
    // top.
    test::waitUntil([&] { return navigator->top()->widget() != page; });
    test::waitUntil([] { return false; }, 600ms);
    shoot(&window, QStringLiteral("crop"), dark);
    navigator->pop();
    test::waitUntil([&] { return navigator->top()->widget() == page; });

    page->doneButton()->button()->click();
    // A maximum of 0 is how QProgressBar shows a busy bar without a value. Waiting for a real
    // maximum and a value above 100 gives a shot with visible progress.
    test::waitUntil([&] { return page->progressBar()->maximum() > 0 && page->progressBar()->value() > 100; }, 60s);
    shoot(&window, QStringLiteral("saving"), dark);
    test::waitUntil([&] { return !page->statusLabel()->text().isEmpty(); }, 120s);
    shoot(&window, QStringLiteral("captions"), dark);
    // Leaving while the work is still going on brings up a question, which is the last shot. The
    // answer is given by the click below.
    auto leaving = navigator->maybePop();
    test::waitUntil([] { return false; }, 400ms);
    shoot(&window, QStringLiteral("stop"), dark);
    // The button is found by its label, so this text must match the one the dialog shows.
    for (QAbstractButton* b : navigator->top()->widget()->findChildren<QAbstractButton*>()) {
        if (b->text() == QStringLiteral("Stop"))
            b->click();
    }
    // One route left means that the editor has closed and just the blank first page remains. Until
    // then the window must stay alive.
    test::waitUntil([&] { return navigator->routes().size() == 1; }, 20s);
}

} // namespace

int main(int argc, char** argv)
{
    qunsetenv("NORVO_THEME");
    // Draws without a display unless the caller chose a platform. This has to come before
    // QApplication, which reads the variable when it is built.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    IconFont::load(QStringLiteral(NORVO_TEST_BUILD_DIR "/data/assets/fonts/material-symbols-outlined.woff2"));
    ThemeController theme(nullptr, &app);
    theme.apply(app);
    ModalOverlay::setAnimationsEnabled(false);
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/norvo_video_editor");
    QDir().mkpath(g_folder);
    // Holds the drafts and is deleted at the end of main, so no draft reaches the next run. It
    // must be set as the root before anything uses the drafts store, which keeps the folder it
    // found first.
    QTemporaryDir root;
    PlatformFolders::setRootForTesting(root.path());
    test::registerPlugin(NorvoVideoPlayerPluginRegisterWithRegistrar, "video_player");
    test::registerPlugin(NorvoAudioPlayerPluginRegisterWithRegistrar, "audio_player");
    test::registerPlugin(NorvoFfmpegWrapperPluginRegisterWithRegistrar, "ffmpeg_wrapper");
    const QString clip = g_folder + QStringLiteral("/source.mp4");
    const QString song = g_folder + QStringLiteral("/song.m4a");
    // Made once and kept in the output folder, so later runs start faster. After a change to these
    // arguments the old file must be deleted, or it is used again.
    if (!QFileInfo::exists(clip))
        test::makeMedia({"-f", "lavfi", "-i", "testsrc2=size=640x360:rate=30", "-f", "lavfi", "-i",
                         "sine=frequency=440", "-t", "150", "-c:v", "mpeg4", "-q:v", "4", "-c:a", "aac", clip});
    if (!QFileInfo::exists(song))
        test::makeMedia({"-f", "lavfi", "-i", "sine=frequency=660", "-t", "20", "-c:a", "aac", song});
    for (const bool dark : {false, true})
        run(clip, song, dark);
    // Lets go of the plug-ins' services while the application object still exists.
    ServiceRegistry::instance().clear();
    return 0;
}
