/*
 * Creates a top-level window and routes its messages to the C++ object behind it. create() passes
 * `this` to CreateWindowW; windowProc stores that pointer in the window's user data at
 * WM_NCCREATE, and later messages reach the virtual messageHandler, where a subclass can step in
 * first. A child window set with setChildContent follows the client area and takes the focus.
 * Closing by the user and destroy() from code meet in WM_DESTROY, and the shared window class is
 * unregistered once no Win32Window object is left.
 */
#include "host/win32/win32_window.h"

#include <dwmapi.h>

#include "host/common/host_support.h"
#include "host/win32/embedding_win32.h"
#include "host/win32/resources/resource.h"

namespace norvo::host {

namespace {

// Older SDK headers lack it; the value is fixed by the system.
constexpr DWORD kDwmUseImmersiveDarkMode = 20;

constexpr const wchar_t* kThemeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kLightThemeValue = L"AppsUseLightTheme";

// Windows created by this process and not yet destroyed; the class goes
// away with the last one so that a host embedded in a longer-lived process
// leaves nothing registered behind.
int s_liveWindows = 0;

/** @brief Registers the window class on first use and remembers that it did. */
class WindowClassRegistrar
{
public:
    static WindowClassRegistrar& instance()
    {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    const wchar_t* className(WNDPROC procedure)
    {
        // The procedure counts only at the first registration; later calls return the name and
        // ignore their argument until unregister() clears the flag.
        if (!m_registered) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = procedure;
            windowClass.cbClsExtra = 0;
            windowClass.cbWndExtra = 0;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon =
                LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            windowClass.hbrBackground = nullptr;
            windowClass.lpszMenuName = nullptr;
            windowClass.lpszClassName = Win32Window::kClassName;
            RegisterClassW(&windowClass);
            m_registered = true;
        }
        return Win32Window::kClassName;
    }

    void unregister()
    {
        UnregisterClassW(Win32Window::kClassName, nullptr);
        m_registered = false;
    }

private:
    bool m_registered = false;
};

// Per-monitor DPI awareness (version 1) leaves the frame unscaled unless the
// window asks for it; the call exists only from Windows 10 1607 on, so it is
// looked up rather than imported.
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScalingFn = BOOL WINAPI(HWND);
    auto* enable = reinterpret_cast<EnableNonClientDpiScalingFn*>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

} // namespace

Win32Window::Win32Window()
{
    // The count follows objects, not handles, so the destroy() at the start of create() cannot
    // unregister the class that create() is about to use.
    ++s_liveWindows;
}

Win32Window::~Win32Window()
{
    // Counted down first, so that destroy() sees zero for the last object and drops the class.
    // Inside this destructor onDestroy() resolves to the base version; a subclass with something
    // to release has to do so in its own destructor.
    --s_liveWindows;
    destroy();
}

bool Win32Window::create(const std::wstring& title, const Point& origin, const Size& size)
{
    destroy();

    const wchar_t* windowClass = WindowClassRegistrar::instance().className(windowProc);

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    const UINT dpi = NorvoDesktopGetDpiForMonitor(monitor);
    // Windows counts 96 DPI as 100 percent, so 144 DPI gives a scale of 1.5.
    const double scale = dpi / 96.0;
    const Frame frame = scaledFrame(static_cast<int>(origin.x), static_cast<int>(origin.y),
                                    static_cast<int>(size.width),
                                    static_cast<int>(size.height), scale);

    // WM_NCCREATE arrives during this call, so m_window is already set when it returns and
    // onCreate() can rely on it.
    HWND window = CreateWindowW(windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, frame.x,
                                frame.y, frame.width, frame.height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
    if (!window)
        return false;

    applyTitleBarTheme(window);
    return onCreate();
}

bool Win32Window::show()
{
    return ShowWindow(m_window, SW_SHOWNORMAL);
}

void Win32Window::destroy()
{
    onDestroy();
    // DestroyWindow sends WM_DESTROY before it returns; the handler clears m_window and calls
    // destroy() again, which finds no handle to destroy. onDestroy() can therefore run more than
    // once for one window, and overrides must tolerate that.
    if (m_window) {
        DestroyWindow(m_window);
        m_window = nullptr;
    }
    if (s_liveWindows == 0)
        WindowClassRegistrar::instance().unregister();
}

void Win32Window::setChildContent(HWND content)
{
    m_child = content;
    SetParent(content, m_window);
    const RECT frame = clientArea();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left,
               frame.bottom - frame.top, TRUE);
    SetFocus(m_child);
}

RECT Win32Window::clientArea() const
{
    RECT frame{};
    GetClientRect(m_window, &frame);
    return frame;
}

LRESULT CALLBACK Win32Window::windowProc(HWND window, UINT message, WPARAM wparam,
                                         LPARAM lparam) noexcept
{
    if (message == WM_NCCREATE) {
        auto* creation = reinterpret_cast<CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
        enableNonClientDpiScaling(window);
        auto* that = static_cast<Win32Window*>(creation->lpCreateParams);
        that->m_window = window;
    } else if (Win32Window* that = fromHandle(window)) {
        return that->messageHandler(window, message, wparam, lparam);
    }
    // WM_NCCREATE ends here as well: its default handling has to return TRUE or the creation is
    // abandoned. Messages that come before it, such as WM_GETMINMAXINFO, find no stored pointer
    // and get the default handling too.
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::messageHandler(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // The window is already being destroyed; clearing the handle first keeps destroy() from
        // calling DestroyWindow on it again.
        m_window = nullptr;
        destroy();
        if (m_quitOnClose)
            PostQuitMessage(0);
        return 0;

    case WM_DPICHANGED: {
        // lParam holds the frame the system proposes for the new DPI; taking it keeps the window's
        // apparent size when it moves between monitors.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        const RECT frame = clientArea();
        if (m_child) {
            MoveWindow(m_child, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        }
        return 0;
    }
    case WM_ACTIVATE:
        if (m_child)
            SetFocus(m_child);
        return 0;

    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::onCreate()
{
    return true;
}

void Win32Window::onDestroy() {}

Win32Window* Win32Window::fromHandle(HWND window)
{
    return reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void Win32Window::applyTitleBarTheme(HWND window)
{
    DWORD light = 0;
    DWORD size = sizeof(light);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kThemeKey, kLightThemeValue,
                                        RRF_RT_REG_DWORD, nullptr, &light, &size);
    // Without a readable setting the title bar keeps the look it has.
    if (status != ERROR_SUCCESS)
        return;
    const BOOL dark = light == 0;
    DwmSetWindowAttribute(window, kDwmUseImmersiveDarkMode, &dark, sizeof(dark));
}

} // namespace norvo::host
