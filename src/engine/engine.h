#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QPointer>
#include <QString>
#include <QStringList>

#include <norvo/plugin_registrar.h>

class QEvent;
class QObject;
class QWidget;

namespace norvo {

class EngineView;

/** @brief Runs the application code: owns its view, its plug-in registrars and its entry routine. */
class Engine
{
public:
    struct Project
    {
        QString assetsPath;
        QString icuDataPath;
        QString appLibraryPath;
        QStringList entrypointArguments;
    };
    using EntryPoint = std::function<void(Engine&)>;

    static constexpr const char* kNotRunningMessage =
        "Cannot get plugin registrar on an engine that isn't running; call Run first.";

    Engine(Project project, EntryPoint entry);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine whose application code is running, if any.
    static Engine* current();

    const Project& project() const { return m_project; }
    QStringList arguments() const { return m_project.entrypointArguments; }
    // An asset's path inside the assets folder.
    QString assetPath(const QString& relative) const;

    // Starts the engine: the entry routine runs on the next turn of the event
    // loop, after the host has registered its plug-ins.
    void run();
    bool isRunning() const { return m_running; }

    // A registrar for the plug-in, or null (with a line on standard error)
    // when the engine does not run.
    NorvoPluginRegistrar* registrarFor(const char* pluginName);

    // The view the application draws into; made by run().
    EngineView* view() const;

    // Called by the entry routine with the root of everything the app shows.
    void runApp(std::unique_ptr<QWidget> root);

    void setNextFrameCallback(std::function<void()> callback);
    // Produces a frame even when nothing changed.
    void forceRedraw();
    void reloadSystemFonts();
    bool handleTopLevelEvent(QObject* window, QEvent* event);

private:
    struct Registrar;
    void produceFrame();

    Project m_project;
    EntryPoint m_entry;
    bool m_running = false;
    bool m_frameScheduled = false;
    QPointer<EngineView> m_view;
    std::unique_ptr<EngineView> m_ownedView;
    std::vector<std::unique_ptr<Registrar>> m_registrars;
    std::function<void()> m_nextFrame;
};

} // namespace norvo
