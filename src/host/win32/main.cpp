// The program the user starts on Windows: owns the process, its console
// streams, COM and the main window, and runs the engine's view inside it.

#include <cstdlib>

#include <objbase.h>
#include <windows.h>

#include "host/win32/app_window.h"
#include "host/win32/startup.h"

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int)
{
    norvo::host::attachConsole();

    // Plug-ins reach shell and media services that need an apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    norvo::host::Project project;
    project.arguments = norvo::host::commandLineArguments();

    norvo::host::AppWindow window(project);
    if (!window.create(norvo::host::AppWindow::kTitle, {10, 10}, {1280, 720})) {
        window.destroy();
        return EXIT_FAILURE;
    }
    window.setQuitOnClose(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    return EXIT_SUCCESS;
}
