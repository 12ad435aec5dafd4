/*
 * Turns a Project into a running engine with a view, and wraps the resulting controller so that
 * its lifetime is the object's. create() is the one way to get an instance and returns one only
 * around a non-null handle, which is why the other methods use m_controller without a test. The
 * engine, the view and the native window are looked up through the controller on each call; none
 * of them is stored here.
 */
#include "host/win32/view_controller.h"

#include <cstdio>
#include <vector>

#include "host/win32/embedding_win32.h"
#include "host/win32/project.h"

namespace norvo::host {

std::unique_ptr<ViewController> ViewController::create(int width, int height,
                                                       const Project& project)
{
    // These pointers, like the path pointers below, borrow from `project`, so it must stay alive
    // and unmodified while the description is in use.
    std::vector<const char*> argv;
    argv.reserve(project.arguments.size());
    for (const auto& argument : project.arguments)
        argv.push_back(argument.c_str());

    NorvoProject description{};
    description.struct_size = sizeof(NorvoProject);
    description.assets_path = project.assetsPath.c_str();
    description.icu_data_path = project.icuDataPath.c_str();
    description.app_library_path = project.appLibraryPath.c_str();
    description.entrypoint = nullptr;
    description.entrypoint_argc = static_cast<int>(argv.size());
    description.entrypoint_argv = argv.data();

    // The controller takes the engine over, also when it fails to start.
    NorvoEngineRef engine = NorvoEngineCreate(&description);
    NorvoViewControllerRef controller =
        engine ? NorvoViewControllerCreate(width, height, engine) : nullptr;
    // Both failures end here: without an engine no controller is attempted and the handle stays
    // null.
    if (!controller) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
        return nullptr;
    }
    return std::unique_ptr<ViewController>(new ViewController(controller));
}

ViewController::~ViewController()
{
    NorvoViewControllerDestroy(m_controller);
}

NorvoEngineRef ViewController::engine() const
{
    return NorvoViewControllerGetEngine(m_controller);
}

NorvoViewRef ViewController::view() const
{
    return NorvoViewControllerGetView(m_controller);
}

HWND ViewController::nativeWindow() const
{
    NorvoViewRef v = view();
    return v ? static_cast<HWND>(NorvoViewGetNativeWindow(v)) : nullptr;
}

bool ViewController::handleTopLevelWindowMessage(HWND window, UINT message, WPARAM wparam,
                                                 LPARAM lparam, LRESULT& result) const
{
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wparam;
    msg.lParam = lparam;
    // `result` is written only when the view handled the message, so the caller's value survives a
    // false return.
    intptr_t handled = 0;
    if (!NorvoViewControllerHandleTopLevelWindowMessage(m_controller, window, &msg, &handled))
        return false;
    result = static_cast<LRESULT>(handled);
    return true;
}

void ViewController::forceRedraw() const
{
    NorvoViewControllerForceRedraw(m_controller);
}

} // namespace norvo::host
