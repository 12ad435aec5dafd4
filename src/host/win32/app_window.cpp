/*
 * Joins the engine's view to a Win32 window: onCreate() builds the controller for the client area
 * and embeds its native window, and the first frame's callback shows the result. Messages go to
 * the controller first and to the base class when it does not take them.
 */
#include "host/win32/app_window.h"

#include "host/win32/embedding_win32.h"
#include "host/win32/plugins.h"
#include "host/win32/view_controller.h"

namespace norvo::host {

AppWindow::AppWindow(Project project) : m_project(std::move(project)) {}

AppWindow::~AppWindow() = default;

bool AppWindow::onCreate()
{
    if (!Win32Window::onCreate())
        return false;

    const RECT frame = clientArea();
    // Frees an earlier controller before the next is made; the assignment alone would keep both
    // alive for a while.
    m_controller.reset();
    m_controller = ViewController::create(frame.right - frame.left, frame.bottom - frame.top,
                                          m_project);
    if (!m_controller || !m_controller->engine() || !m_controller->view())
        return false;

    registerPlugins(m_controller->engine());
    setChildContent(m_controller->nativeWindow());

    // Shown only once there is something to show: an empty frame would flash
    // the window's background first.
    NorvoEngineSetNextFrameCallback(m_controller->engine(), &AppWindow::showAtFirstFrame, this);
    // The first frame may already be waiting for a change that never comes.
    m_controller->forceRedraw();
    return true;
}

void AppWindow::onDestroy()
{
    // reset() clears the pointer before it deletes the controller, so a message that arrives
    // during the teardown skips the controller and goes to the base class.
    m_controller.reset();
    Win32Window::onDestroy();
}

LRESULT AppWindow::messageHandler(HWND window, UINT message, WPARAM wparam,
                                  LPARAM lparam) noexcept
{
    if (m_controller) {
        LRESULT result = 0;
        if (m_controller->handleTopLevelWindowMessage(window, message, wparam, lparam, result))
            return result;
    }
    if (message == WM_FONTCHANGE && m_controller)
        NorvoEngineReloadSystemFonts(m_controller->engine());
    return Win32Window::messageHandler(window, message, wparam, lparam);
}

void AppWindow::showAtFirstFrame(void* self)
{
    static_cast<AppWindow*>(self)->show();
}

} // namespace norvo::host
