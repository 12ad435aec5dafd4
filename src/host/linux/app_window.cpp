/*
 * Puts the application code's view inside a Qt window and ties the life of the engine's view
 * controller to that window. create() sizes the hidden frame, then onCreate() makes the engine and
 * controller through the loaded library's function pointers, registers the plug-ins, embeds the
 * view and asks for a frame. That frame comes back through showAtFirstFrame(), which makes the
 * window visible. While m_controller is set, event() offers events to the controller before Qt
 * handles them; closing or destroying the window ends in onDestroy(), which clears it.
 */
#include "host/linux/app_window.h"

#include <cstdio>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QIcon>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <norvo/startup_log.h>

#include "host/common/embedding_library.h"
#include "host/common/host_support.h"

#include <audio_player_plugin.h>
#include <clipboard_plugin.h>
#include <ffmpeg_wrapper_plugin.h>
#include <file_selector_plugin.h>
#include <share_plugin.h>
#include <url_launcher_plugin.h>
#include <video_player_plugin.h>

namespace norvo::host {

// The library is kept by reference and every engine call goes through it, the last ones from the
// destructor, so it must outlive the window.
AppWindow::AppWindow(EmbeddingLibrary& library, Project project)
    : m_api(library), m_project(std::move(project))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

AppWindow::~AppWindow()
{
    onDestroy();
}

bool AppWindow::create(const QString& title, QPoint origin, QSize size)
{
    // Qt already works in device-independent pixels; what is left of the
    // screen's DPI beyond the device pixel ratio scales the frame here, as
    // a per-monitor-aware program does.
    QScreen* screen = QGuiApplication::screenAt(origin);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // At 120 logical DPI the scale is 1.25, so a 1280x720 frame at (10, 10) becomes 1600x900 at
    // (12, 12).
    const double scale = screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
    const Frame frame = scaledFrame(origin.x(), origin.y(), size.width(), size.height(), scale);

    setWindowTitle(title);
    setGeometry(frame.x, frame.y, frame.width, frame.height);
    // Made but not shown: the window appears with its first frame.
    return onCreate();
}

bool AppWindow::onCreate()
{
    // The project struct only points into argv, m_project and the byte arrays below, so they have
    // to stay alive and unchanged through the NorvoEngineCreate call. The argument list has no
    // closing null; entrypoint_argc gives its length.
    std::vector<const char*> argv;
    for (const auto& arg : m_project.arguments)
        argv.push_back(arg.c_str());
    const QByteArray assets = m_project.assetsPath.toUtf8();
    const QByteArray icu = m_project.icuDataPath.toUtf8();
    const QByteArray app = m_project.appLibraryPath.toUtf8();
    NorvoProject project{};
    project.struct_size = sizeof(NorvoProject);
    project.assets_path = assets.constData();
    project.icu_data_path = icu.constData();
    project.app_library_path = app.constData();
    project.entrypoint = nullptr;
    project.entrypoint_argc = static_cast<int>(argv.size());
    project.entrypoint_argv = argv.data();

    if (m_controller) {
        m_api.NorvoViewControllerDestroy(m_controller);
        m_controller = nullptr;
    }
    NorvoEngineRef engine = m_api.NorvoEngineCreate(&project);
    // The controller is given device pixels while size() is in device-independent ones: 1280x720
    // at a ratio of 2 is passed as 2560x1440.
    const QSize physical = size() * devicePixelRatioF();
    m_controller = engine ? m_api.NorvoViewControllerCreate(physical.width(), physical.height(), engine)
                          : nullptr;
    startup::mark("engine and view made");
    NorvoViewRef view = m_controller ? m_api.NorvoViewControllerGetView(m_controller) : nullptr;
    // A controller that was made but lacks an engine or a view stays in m_controller, and the
    // destructor frees it.
    if (!m_controller || !m_api.NorvoViewControllerGetEngine(m_controller) || !view) {
        std::fprintf(stderr, "Failed to create view controller.\n");
        std::fflush(stderr);
        return false;
    }
    registerPlugins();
    startup::mark("plug-ins registered");
    setChildContent(static_cast<QWidget*>(m_api.NorvoViewGetNativeWindow(view)));
    // Set before the redraw is forced, so that the frame it produces cannot pass without the
    // callback. The window is hidden until then, and nothing else in this class shows it.
    m_api.NorvoEngineSetNextFrameCallback(m_api.NorvoViewControllerGetEngine(m_controller),
                                          &AppWindow::showAtFirstFrame, this);
    m_api.NorvoViewControllerForceRedraw(m_controller);
    return true;
}

// Needs m_controller to be set, since the engine that hands out the registrars is taken from it.
void AppWindow::registerPlugins()
{
    NorvoEngineRef engine = m_api.NorvoViewControllerGetEngine(m_controller);
    const auto registrar = [&](const char* name) {
        return m_api.NorvoEngineGetPluginRegistrar(engine, name);
    };
    NorvoAudioPlayerPluginRegisterWithRegistrar(registrar("AudioPlayerPlugin"));
    NorvoFfmpegWrapperPluginRegisterWithRegistrar(registrar("FfmpegWrapperPlugin"));
    NorvoFileSelectorPluginRegisterWithRegistrar(registrar("FileSelectorPlugin"));
    NorvoClipboardPluginRegisterWithRegistrar(registrar("ClipboardPlugin"));
    NorvoSharePluginRegisterWithRegistrar(registrar("SharePlugin"));
    NorvoUrlLauncherPluginRegisterWithRegistrar(registrar("UrlLauncherPlugin"));
    NorvoVideoPlayerPluginRegisterWithRegistrar(registrar("VideoPlayerPlugin"));
}

void AppWindow::setIcon()
{
    // The assets path is relative to the program's folder, not to the current directory. This icon
    // is the fallback for when the desktop's theme has none of that name.
    const QString bundledIcon =
        QDir(QCoreApplication::applicationDirPath())
            .filePath(m_project.assetsPath + QStringLiteral("/norvo_palen_files.svg"));
    setWindowIcon(QIcon::fromTheme(QStringLiteral("norvo_palen_files"), QIcon(bundledIcon)));
}

void AppWindow::setChildContent(QWidget* child)
{
    if (!child)
        return;
    layout()->addWidget(child);
    child->setFocus();
}

void AppWindow::showAtFirstFrame(void* self)
{
    auto* window = static_cast<AppWindow*>(self);
    // Has to come before the steps below: showing the window creates its native window, and
    // without one windowHandle() is null and AfterFirstFrame::run() does nothing.
    window->showNormal();
    startup::mark("window shown");
    // Finding the icon in the desktop's icon theme reads the theme's index
    // and looks through its folders, and rendering it for the window manager
    // loads the SVG engine: several milliseconds the first frame need not
    // wait for.
    startup::AfterFirstFrame::run(window->windowHandle(), [window] { window->setIcon(); });
    startup::markFirstFrame(window->windowHandle());
    if (qEnvironmentVariableIntValue("NORVO_QUIT_AFTER_FIRST_FRAME") == 1) {
        // A documented test hook: start, draw, show and leave normally.
        QTimer::singleShot(0, window, [window] { window->close(); });
    }
}

bool AppWindow::event(QEvent* event)
{
    // Null before onCreate() has made the controller and again after onDestroy(); Qt delivers
    // events in both periods, and they go straight to QWidget.
    if (m_controller) {
        intptr_t result = 0;
        if (m_api.NorvoViewControllerHandleTopLevelWindowMessage(m_controller, this, event, &result))
            return true;
        if (event->type() == QEvent::ApplicationFontChange)
            m_api.NorvoEngineReloadSystemFonts(m_api.NorvoViewControllerGetEngine(m_controller));
    }
    // A close event reaches closeEvent() from inside this call and may destroy the controller, so
    // m_controller must not be relied on afterwards.
    return QWidget::event(event);
}

void AppWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (!event->isAccepted())
        return;
    // The engine side goes while the window object still exists. The destructor calls onDestroy()
    // again later, finds m_controller null and does nothing.
    onDestroy();
    if (m_quitOnClose)
        QCoreApplication::exit(0);
}

void AppWindow::onDestroy()
{
    if (m_controller) {
        // The view belongs to the controller: take it out of the layout first
        // so that Qt does not delete it a second time.
        if (NorvoViewRef view = m_api.NorvoViewControllerGetView(m_controller)) {
            auto* child = static_cast<QWidget*>(m_api.NorvoViewGetNativeWindow(view));
            if (child)
                child->setParent(nullptr);
        }
        m_api.NorvoViewControllerDestroy(m_controller);
        m_controller = nullptr;
    }
}

} // namespace norvo::host
