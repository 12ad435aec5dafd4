/*
 * Declares the Windows main window, which adds an engine view controller to the base window's
 * creation, message and destruction hooks.
 */
#pragma once

#include <memory>

#include "host/win32/project.h"
#include "host/win32/win32_window.h"

namespace norvo::host {

class ViewController;

/** @brief The program's main window: the frame around the engine's view. */
class AppWindow : public Win32Window
{
public:
    static constexpr const wchar_t* kTitle = L"Norvo Palen Files";

    explicit AppWindow(Project project);
    // Defined in the source file, where ViewController is a complete type, as unique_ptr needs to
    // delete it.
    ~AppWindow() override;

protected:
    LRESULT messageHandler(HWND window, UINT message, WPARAM wparam,
                           LPARAM lparam) noexcept override;
    bool onCreate() override;
    void onDestroy() override;

private:
    static void showAtFirstFrame(void* self);

    Project m_project;
    std::unique_ptr<ViewController> m_controller;
};

} // namespace norvo::host
