#pragma once

#include <string>

#include <windows.h>

namespace norvo::host {

/** @brief A top-level Win32 window whose messages go to an object, with one child filling it. */
class Win32Window
{
public:
    struct Point
    {
        unsigned int x;
        unsigned int y;
    };
    struct Size
    {
        unsigned int width;
        unsigned int height;
    };

    // The class every Win32Window registers; fixed so that tools can find it.
    static constexpr const wchar_t* kClassName = L"NORVO_PALEN_FILES_WINDOW";

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Makes the hidden window, origin and size given in logical pixels and
    // scaled for the monitor nearest to the origin; false when the window or
    // its content cannot be made.
    bool create(const std::wstring& title, const Point& origin, const Size& size);
    bool show();
    void destroy();

    void setChildContent(HWND content);
    HWND handle() const { return m_window; }
    RECT clientArea() const;
    void setQuitOnClose(bool quitOnClose) { m_quitOnClose = quitOnClose; }

protected:
    // Slot order after the destructor: messageHandler, onCreate, onDestroy.
    virtual LRESULT messageHandler(HWND window, UINT message, WPARAM wparam,
                                   LPARAM lparam) noexcept;
    virtual bool onCreate();
    virtual void onDestroy();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wparam,
                                       LPARAM lparam) noexcept;
    static Win32Window* fromHandle(HWND window);
    static void applyTitleBarTheme(HWND window);

    HWND m_window = nullptr;
    HWND m_child = nullptr;
    bool m_quitOnClose = false;
};

} // namespace norvo::host
