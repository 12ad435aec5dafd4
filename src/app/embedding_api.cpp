// The exported embedding API of the application library: the only symbols
// the host sees.

#include <memory>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QWidget>

#include <norvo/embedding.h>

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "norvo_palen_files/main.h"

namespace {

// What a view controller handle points to. It owns the engine, which owns the view, so deleting it
// deletes both.
struct ViewController
{
    std::unique_ptr<norvo::Engine> engine;
};

norvo::Engine* engineOf(NorvoEngineRef ref)
{
    return reinterpret_cast<norvo::Engine*>(ref);
}

ViewController* controllerOf(NorvoViewControllerRef ref)
{
    return reinterpret_cast<ViewController*>(ref);
}

// A null path becomes an empty string and an absolute one stays as it is; with the program in
// /opt/app, "data" becomes /opt/app/data.
QString resolved(const char* path)
{
    if (!path)
        return {};
    const QString p = QString::fromUtf8(path);
    if (QDir::isAbsolutePath(p))
        return p;
    return QDir(QCoreApplication::applicationDirPath()).filePath(p);
}

} // namespace

extern "C" {

// Builds the engine without running it. The strings are copied, so the host may free the project
// once this returns.
NorvoEngineRef NorvoEngineCreate(const NorvoProject* project)
{
    if (!project)
        return nullptr;
    norvo::Engine::Project p;
    p.assetsPath = resolved(project->assets_path);
    p.icuDataPath = resolved(project->icu_data_path);
    p.appLibraryPath = resolved(project->app_library_path);
    for (int i = 0; i < project->entrypoint_argc; ++i)
        p.entrypointArguments.append(QString::fromUtf8(project->entrypoint_argv[i]));
    auto engine = new norvo::Engine(std::move(p), &norvo::palen::main);
    return reinterpret_cast<NorvoEngineRef>(engine);
}

// For an engine never passed to NorvoViewControllerCreate, which takes it over even when it fails.
// Null does nothing.
void NorvoEngineDestroy(NorvoEngineRef engine)
{
    delete engineOf(engine);
}

NorvoViewControllerRef NorvoViewControllerCreate(int width, int height, NorvoEngineRef engine)
{
    // Ownership passes here at once, so each early return below also destroys the engine, and the
    // caller's handle is dead after a null result.
    std::unique_ptr<norvo::Engine> owned(engineOf(engine));
    // A documented way to make the view fail, so the host's failure path can
    // be tried for real.
    if (!owned || width <= 0 || height <= 0 || qEnvironmentVariableIntValue("NORVO_FAIL_VIEW") == 1)
        return nullptr;
    // Makes the view now but leaves the entry routine to the event loop. The host registers
    // plug-ins after this function returns and before the loop turns, since registrars are given
    // out only by a running engine.
    owned->run();
    if (!owned->view())
        return nullptr;
    owned->view()->resize(width, height);
    auto controller = new ViewController{std::move(owned)};
    return reinterpret_cast<NorvoViewControllerRef>(controller);
}

void NorvoViewControllerDestroy(NorvoViewControllerRef controller)
{
    delete controllerOf(controller);
}

NorvoEngineRef NorvoViewControllerGetEngine(NorvoViewControllerRef controller)
{
    return controller ? reinterpret_cast<NorvoEngineRef>(controllerOf(controller)->engine.get())
                      : nullptr;
}

NorvoViewRef NorvoViewControllerGetView(NorvoViewControllerRef controller)
{
    if (!controller || !controllerOf(controller)->engine)
        return nullptr;
    return reinterpret_cast<NorvoViewRef>(controllerOf(controller)->engine->view());
}

void* NorvoViewGetNativeWindow(NorvoViewRef view)
{
    // Cast to QWidget* before it turns into void*, because the host must cast it back to the very
    // type it left as.
    return static_cast<QWidget*>(reinterpret_cast<norvo::EngineView*>(view));
}

NorvoPluginRegistrar* NorvoEngineGetPluginRegistrar(NorvoEngineRef engine, const char* plugin_name)
{
    return engine ? engineOf(engine)->registrarFor(plugin_name) : nullptr;
}

void NorvoEngineSetNextFrameCallback(NorvoEngineRef engine, NorvoNextFrameCallback callback,
                                     void* user_data)
{
    if (!engine)
        return;
    // An empty function clears the callback; a null pointer wrapped in the lambda below would
    // count as set and be called.
    if (!callback) {
        engineOf(engine)->setNextFrameCallback(nullptr);
        return;
    }
    // user_data must live until the callback fires, which happens once: the engine drops it before
    // the call.
    engineOf(engine)->setNextFrameCallback([callback, user_data] { callback(user_data); });
}

void NorvoViewControllerForceRedraw(NorvoViewControllerRef controller)
{
    if (controller && controllerOf(controller)->engine)
        controllerOf(controller)->engine->forceRedraw();
}

bool NorvoViewControllerHandleTopLevelWindowMessage(NorvoViewControllerRef controller, void* window,
                                                    void* message, intptr_t* result)
{
    if (!controller || !message || !controllerOf(controller)->engine)
        return false;
    // The pointers must have started as QObject* and QEvent*, the types these casts restore.
    const bool handled = controllerOf(controller)->engine->handleTopLevelEvent(
        static_cast<QObject*>(window), static_cast<QEvent*>(message));
    if (handled && result)
        *result = 0;
    return handled;
}

void NorvoEngineReloadSystemFonts(NorvoEngineRef engine)
{
    if (engine)
        engineOf(engine)->reloadSystemFonts();
}

} // extern "C"
