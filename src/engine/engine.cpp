#include "engine/engine.h"

#include <cstdio>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFont>
#include <QTimer>
#include <QWidget>

#include <norvo/services/service_registry.h>
#include <norvo/startup_log.h>

#include "engine/engine_view.h"
#include "platform/debug_log.h"

namespace norvo {

namespace {
Engine* s_current = nullptr;
}

struct Engine::Registrar : NorvoPluginRegistrar
{
    std::string name;
};

Engine::Engine(Project project, EntryPoint entry)
    : m_project(std::move(project)), m_entry(std::move(entry))
{
}

Engine::~Engine()
{
    if (s_current == this)
        s_current = nullptr;
    // The application's widgets go before the services they may still use.
    m_ownedView.reset();
    ServiceRegistry::instance().clear();
}

Engine* Engine::current()
{
    return s_current;
}

QString Engine::assetPath(const QString& relative) const
{
    return QDir(m_project.assetsPath).filePath(relative);
}

void Engine::run()
{
    if (m_running)
        return;
    m_running = true;
    s_current = this;
    m_ownedView = std::make_unique<EngineView>();
    m_view = m_ownedView.get();
    // Deferred so that the host can register its plug-ins before the
    // application code first asks for a service.
    QTimer::singleShot(0, m_view, [this] {
        if (!m_entry)
            return;
        startup::mark("entry routine");
        try {
            m_entry(*this);
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("engine"), QString::fromUtf8(e.what()));
        }
    });
}

NorvoPluginRegistrar* Engine::registrarFor(const char* pluginName)
{
    if (!m_running) {
        std::fprintf(stderr, "%s\n", kNotRunningMessage);
        std::fflush(stderr);
        return nullptr;
    }
    auto registrar = std::make_unique<Registrar>();
    registrar->name = pluginName ? pluginName : "";
    registrar->abi_version = NORVO_PLUGIN_ABI_VERSION;
    registrar->plugin_name = registrar->name.c_str();
    registrar->engine_data = this;
    registrar->add_service = [](NorvoPluginRegistrar*, const char* serviceName, void* service,
                                void (*release)(void*)) {
        if (serviceName && service)
            ServiceRegistry::instance().add(serviceName, service, release);
    };
    m_registrars.push_back(std::move(registrar));
    return m_registrars.back().get();
}

EngineView* Engine::view() const
{
    return m_view;
}

void Engine::runApp(std::unique_ptr<QWidget> root)
{
    if (!m_view)
        return;
    m_view->setRoot(root.release());
    forceRedraw();
}

void Engine::setNextFrameCallback(std::function<void()> callback)
{
    m_nextFrame = std::move(callback);
}

void Engine::forceRedraw()
{
    if (!m_view || m_frameScheduled)
        return;
    m_frameScheduled = true;
    QTimer::singleShot(0, m_view, [this] { produceFrame(); });
}

void Engine::produceFrame()
{
    m_frameScheduled = false;
    if (!m_view)
        return;
    if (!m_view->root()) {
        // Nothing to draw yet: the frame comes when the app sets its root.
        return;
    }
    if (m_view->isVisible()) {
        m_view->update();
    } else {
        // The window stays hidden until its first frame is ready: every
        // widget made and polished. Its pixels are painted once, when the
        // shown window is exposed; drawing it off screen beforehand as well
        // cost a second full paint into a fresh image that nobody saw.
        m_view->ensurePolished();
        startup::mark("first frame ready");
    }
    if (auto callback = std::exchange(m_nextFrame, nullptr))
        callback();
}

void Engine::reloadSystemFonts()
{
    // Re-resolving the application font makes every widget pick up changed
    // system font files or settings.
    QFont font = QApplication::font();
    QApplication::setFont(QFont());
    QApplication::setFont(font);
    if (m_view)
        m_view->update();
}

bool Engine::handleTopLevelEvent(QObject*, QEvent*)
{
    // The application's widgets receive their own events through Qt; the
    // frame's events (close, font and screen changes) stay with the host.
    return false;
}

} // namespace norvo
