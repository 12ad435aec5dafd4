// A stand-in for the embedding library, for testing the Windows program
// without the real engine: it answers every call of the embedding API,
// records it, makes a real child window and draws a first frame into it.
// Environment switches make it fail where the real one can fail.
//
// It also watches two calls the program makes to the system, by replacing
// their entries in the program's import table when it is loaded: the title
// bar attribute (Wine accepts it and does nothing, so only the call can be
// seen) and the run-time look-up of the non-client DPI scaling function.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include <shellscalingapi.h>

#include "host/win32/embedding_win32.h"
#include "host/win32/win32_window.h"
#include "record.h"

using norvo::wintest::environment;
using norvo::wintest::hex;
using norvo::wintest::record;
using norvo::wintest::recordLine;

namespace {

// Numbers in the WM_APP range belong to applications, so these two private messages cannot be
// mistaken for a system message.
constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kDropFocusMessage = WM_APP + 2;
constexpr const wchar_t* kViewClass = L"NorvoTestEngineView";

// Joins the C struct handed to a plug-in with the string its plugin_name points into, so both live
// and die together.
struct Registrar
{
    NorvoPluginRegistrar registrar;
    std::string name;
};

} // namespace

// What the engine handle points to. It lives from NorvoEngineCreate until NorvoEngineDestroy, and
// frees its registrars with it.
struct NorvoEngineOpaque
{
    // When false, NorvoEngineGetPluginRegistrar refuses with null, while the rest of the API goes
    // on answering.
    bool running = true;
    // A one-shot callback: drawFrame clears it before calling it, so it runs for one frame and has
    // to be set again for another.
    NorvoNextFrameCallback nextFrame = nullptr;
    void* nextFrameData = nullptr;
    // Held by pointer because plug-ins keep the address of the struct inside: growth of the vector
    // moves the pointers, not the registrars.
    std::vector<std::unique_ptr<Registrar>> registrars;
};

struct NorvoViewOpaque
{
    HWND window = nullptr;
};

// Owns its engine and its view: NorvoViewControllerDestroy frees both, so a caller that got a
// controller must not destroy the engine itself.
struct NorvoViewControllerOpaque
{
    NorvoEngineOpaque* engine = nullptr;
    // Stays null when NORVO_TEST_ENGINE_FAIL is "view", so the program meets a controller without
    // a view.
    NorvoViewOpaque* view = nullptr;
    int frames = 0;
};

namespace {

// The latest controller created, not owned here. The window procedure gets no controller with its
// messages and finds it through this pointer, so one controller at a time is served.
NorvoViewControllerOpaque* s_controller = nullptr;

// Asks for the size first, then converts. The size counts the terminator: "abc" gives 4, so the
// string is made 3 long and the second call writes its final zero over the string's own
// terminator. A failed conversion gives an empty string.
std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// Keeps the trailing separator so that a relative path can be appended directly: "C:\app\run.exe"
// has its last separator at index 6, and the first 7 characters, "C:\app\", are returned. Without
// a separator, npos + 1 wraps to 0 and the result is empty.
std::wstring programFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// The reverse of utf8, with the same size arithmetic: the terminator is counted by the system but
// not by the string.
std::wstring wide(const char* text)
{
    const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    return out;
}

// Relative paths are taken from the program's folder, as the real engine does.
bool present(const char* relative, bool folder)
{
    // A path the program left unset counts as missing, which makes NorvoEngineCreate fail in an
    // orderly way.
    if (!relative)
        return false;
    const DWORD attributes = GetFileAttributesW((programFolder() + wide(relative)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    // The kind must match too: a plain file where the assets folder is expected counts as missing.
    return ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
}

// A window that is its own root does not count, so a view not yet placed inside another window
// reports 0 whatever its own visibility.
bool isTopLevelVisible(HWND child)
{
    HWND top = GetAncestor(child, GA_ROOT);
    return top && top != child && IsWindowVisible(top);
}

// Visibility is recorded before and after the callback, so the record shows whether the program
// kept its window hidden until the first frame and whether the callback is what showed it.
void drawFrame(NorvoViewControllerOpaque* controller)
{
    ++controller->frames;
    record("frame %d top-level-visible=%d", controller->frames,
           isTopLevelVisible(controller->view->window) ? 1 : 0);
    InvalidateRect(controller->view->window, nullptr, TRUE);
    NorvoEngineOpaque* engine = controller->engine;
    if (engine->nextFrame) {
        const NorvoNextFrameCallback callback = engine->nextFrame;
        // Cleared before the call, so a callback that sets a new one from inside is not wiped out
        // afterwards.
        engine->nextFrame = nullptr;
        callback(engine->nextFrameData);
        record("after next-frame callback top-level-visible=%d",
               isTopLevelVisible(controller->view->window) ? 1 : 0);
    }
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case kFrameMessage:
        // s_controller is set only after the window has been made and is cleared on destruction,
        // so a frame message is drawn only for the window of the current controller.
        if (s_controller && s_controller->view && s_controller->view->window == window)
            drawFrame(s_controller);
        return 0;
    case kDropFocusMessage:
        // Leaves the thread with no focused window, so a later "view focus" line proves that
        // something gave the focus back.
        SetFocus(nullptr);
        record("view dropped focus");
        return 0;
    case WM_SETFOCUS:
        record("view focus");
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint also validates the dirty area. Without it the system would go on sending
        // WM_PAINT without end.
        HDC dc = BeginPaint(window, &paint);
        RECT area;
        GetClientRect(window, &area);
        HBRUSH brush = CreateSolidBrush(RGB(0x95, 0x85, 0xF2));
        FillRect(dc, &area, brush);
        // The brush is a GDI object made anew for each paint, so it has to be freed each time.
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        wchar_t text[128];
        std::swprintf(text, 128, L"test engine view %ld x %ld", area.right, area.bottom);
        DrawTextW(dc, text, -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &paint);
        return 0;
    }
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// A WS_CHILD window cannot be created without a parent and none is passed in, so it starts under
// HWND_MESSAGE. There it stays off the screen, although it has WS_VISIBLE, until it is given a
// real parent.
HWND makeViewWindow(int width, int height)
{
    // A class name can be registered once per module, so later views reuse the first registration.
    static bool registered = false;
    if (!registered) {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = viewProc;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = kViewClass;
        RegisterClassW(&viewClass);
        registered = true;
    }
    return CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                           HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
}

BOOL CALLBACK closeProgramWindow(HWND window, LPARAM)
{
    wchar_t name[256];
    if (GetClassNameW(window, name, 256) && std::wcscmp(name, norvo::host::Win32Window::kClassName) == 0) {
        // Posted, not sent: the close waits in the queue until the program next takes messages, so
        // the controller is finished first and the close arrives early in the message loop.
        PostMessageW(window, WM_CLOSE, 0, 0);
        record("posted close to the program window");
    }
    // TRUE asks the system to go on to the next window; FALSE would end the enumeration.
    return TRUE;
}

struct ProgramWindows
{
    int count = 0;
};

// EnumWindows hands over the windows of other processes as well, so the process is compared first.
// Otherwise a second running copy of the program, with the same class name, would be counted as a
// window left behind.
BOOL CALLBACK countProgramWindow(HWND window, LPARAM data)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[256];
    if (process == GetCurrentProcessId() && GetClassNameW(window, name, 256) &&
        std::wcscmp(name, norvo::host::Win32Window::kClassName) == 0)
        ++reinterpret_cast<ProgramWindows*>(data)->count;
    return TRUE;
}

// Nothing is kept: the object is released at once, inside the plug-in's own call, so a plug-in
// must not count on it being held after add_service returns. A null release is skipped.
void addService(NorvoPluginRegistrar* self, const char* service, void* object,
                void (*release)(void*))
{
    record("service %s %s", self->plugin_name, service);
    if (release)
        release(object);
}

// --- Watching the program's own system calls -----------------------------

using DwmSetWindowAttributeFn = HRESULT WINAPI(HWND, DWORD, LPCVOID, DWORD);
using GetProcAddressFn = FARPROC WINAPI(HMODULE, LPCSTR);
using EnableNonClientDpiScalingFn = BOOL WINAPI(HWND);

// The addresses found in the import slots before they were replaced. The watching functions call
// through them; using the import again would lead back to the watcher.
DwmSetWindowAttributeFn* s_dwmSetWindowAttribute = nullptr;
GetProcAddressFn* s_getProcAddress = nullptr;
EnableNonClientDpiScalingFn* s_enableNonClientDpiScaling = nullptr;

HRESULT WINAPI watchedDwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value,
                                            DWORD size)
{
    // The value is read only when the size is that of a BOOL and the pointer is set; otherwise -1
    // is recorded. TRUE passed with size 4 shows as value=1.
    const int shown = size == sizeof(BOOL) && value ? *static_cast<const BOOL*>(value) : -1;
    record("dwm-attribute window=%p attribute=%lu value=%d size=%lu", static_cast<void*>(window),
           attribute, shown, size);
    return s_dwmSetWindowAttribute(window, attribute, value, size);
}

BOOL WINAPI watchedEnableNonClientDpiScaling(HWND window)
{
    // Starts empty, so a failed class look-up still records a valid string.
    wchar_t name[256] = L"";
    GetClassNameW(window, name, 256);
    record("enable-non-client-dpi-scaling window=%p class=%s", static_cast<void*>(window),
           utf8(name).c_str());
    // Where the system lacks the function, the answer is TRUE, so the program carries on as after
    // a success.
    return s_enableNonClientDpiScaling ? s_enableNonClientDpiScaling(window) : TRUE;
}

// Passes each look-up on and steps in for one name. There it returns the watcher even when the
// system has no such function, so the later call is recorded on any system; found=0 or 1 tells the
// two cases apart.
FARPROC WINAPI watchedGetProcAddress(HMODULE module, LPCSTR name)
{
    FARPROC found = s_getProcAddress(module, name);
    // GetProcAddress also accepts an ordinal in place of a name, passed as a number up to 0xFFFF.
    // Comparing that as text would read from an invalid address, so the range is tested first.
    if (reinterpret_cast<ULONG_PTR>(name) > 0xFFFF &&
        std::strcmp(name, "EnableNonClientDpiScaling") == 0) {
        // Acts like a system too old to have the function, so the program's path without it can be
        // tested on a newer one.
        if (environment("NORVO_TEST_HIDE_NC_SCALING") == "1") {
            record("look-up EnableNonClientDpiScaling hidden");
            return nullptr;
        }
        record("look-up EnableNonClientDpiScaling found=%d", found ? 1 : 0);
        s_enableNonClientDpiScaling = reinterpret_cast<EnableNonClientDpiScalingFn*>(
            reinterpret_cast<void*>(found));
        return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(&watchedEnableNonClientDpiScaling));
    }
    return found;
}

// Replaces `function` of `library` in the import table of `module`.
bool replaceImport(HMODULE module, const char* library, const char* function, void* replacement,
                   void** original)
{
    // The offsets in the headers are relative to where the module was loaded, hence base is added
    // to each one before use.
    auto* base = reinterpret_cast<BYTE*>(module);
    auto* dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress)
        return false;
    // The list of imported libraries has no count; an entry with a zero Name ends it.
    for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name; ++entry) {
        // Library names are stored in whatever case the linker wrote, such as KERNEL32.dll, so
        // case is ignored. Function names are case-sensitive and are compared exactly below.
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0)
            continue;
        // Two parallel arrays: the first still holds the function names, while the loader has
        // overwritten the second with addresses. Both pointers must advance together, or the wrong
        // function would be replaced.
        auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal carries no name to compare.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            auto* byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) != 0)
                continue;
            // The import table may be read-only once the program is loaded, so the slot is made
            // writable for the change and then gets its old protection back.
            DWORD protection = 0;
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), PAGE_READWRITE,
                           &protection);
            *original = reinterpret_cast<void*>(slots->u1.Function);
            // The old address has been saved by now, so the replacement can already call through
            // it when the first call comes in.
            slots->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&slots->u1.Function, sizeof(slots->u1.Function), protection,
                           &protection);
            return true;
        }
    }
    return false;
}

// A command line longer than the system lets a parent pass (32767 units),
// read from the UTF-16 file NORVO_TEST_COMMAND_LINE names: the only way to
// see what the program does with an argument past its own limit.
std::wstring s_commandLine;

// The program may keep this pointer for its whole life, so s_commandLine must not change once
// supplyCommandLine has filled it.
LPWSTR WINAPI suppliedGetCommandLineW()
{
    return s_commandLine.data();
}

bool supplyCommandLine(HMODULE program)
{
    const std::string path = environment("NORVO_TEST_COMMAND_LINE");
    if (path.empty())
        return false;
    // Binary mode, because in text mode the runtime would translate bytes that look like line ends
    // and break the UTF-16 units.
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    wchar_t unit;
    // Reads one two-byte unit at a time and keeps each as it is, so a byte order mark in the file
    // would become part of the command line.
    while (std::fread(&unit, sizeof(unit), 1, file) == 1)
        s_commandLine.push_back(unit);
    std::fclose(file);
    // Required by replaceImport but not kept, since the supplied function never calls the real
    // one.
    void* original = nullptr;
    return replaceImport(program, "kernel32.dll", "GetCommandLineW",
                         reinterpret_cast<void*>(&suppliedGetCommandLineW), &original);
}

// The null module name means the program itself, not this library, so calls made by other
// libraries go past the watchers. The recorded flags tell "the program made no call" apart from
// "there was no import to watch".
void watchProgram()
{
    HMODULE program = GetModuleHandleW(nullptr);
    const bool dwm = replaceImport(program, "dwmapi.dll", "DwmSetWindowAttribute",
                                   reinterpret_cast<void*>(&watchedDwmSetWindowAttribute),
                                   reinterpret_cast<void**>(&s_dwmSetWindowAttribute));
    const bool lookUp = replaceImport(program, "kernel32.dll", "GetProcAddress",
                                      reinterpret_cast<void*>(&watchedGetProcAddress),
                                      reinterpret_cast<void**>(&s_getProcAddress));
    record("watching dwm=%d look-up=%d", dwm ? 1 : 0, lookUp ? 1 : 0);
    if (supplyCommandLine(program))
        record("command line supplied, %zu units", s_commandLine.size());
}

// The program's window class as the program registered it; only the program's
// own process can read its class.
void recordProgramClass()
{
    HINSTANCE program = GetModuleHandleW(nullptr);
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    if (!GetClassInfoExW(program, norvo::host::Win32Window::kClassName, &info)) {
        record("class not registered");
        return;
    }
    // LoadCursorW and LoadIconW return shared handles, the same one for each load of the same
    // resource, so comparing handles is enough.
    const bool arrow = info.hCursor == LoadCursorW(nullptr, IDC_ARROW);
    // The null test matters: if the class has no icon and the resource cannot be loaded, two nulls
    // would otherwise pass for a match.
    const bool icon = info.hIcon && info.hIcon == LoadIconW(program, MAKEINTRESOURCEW(101));
    record("class style=0x%x arrow=%d icon-101=%d menu=%d", info.style, arrow ? 1 : 0,
           icon ? 1 : 0, info.lpszMenuName ? 1 : 0);
}

// Runs while the library is being unloaded. A window count above 0, or a class still registered,
// shows what the program did not take down before it ended.
void recordWhatIsLeft()
{
    ProgramWindows windows;
    EnumWindows(countProgramWindow, reinterpret_cast<LPARAM>(&windows));
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    const bool registered = GetClassInfoExW(GetModuleHandleW(nullptr),
                                            norvo::host::Win32Window::kClassName, &info) != FALSE;
    record("exit windows-left=%d class-registered=%d", windows.count, registered ? 1 : 0);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    // On attach the loader has already filled the program's import slots, so they can be replaced
    // without being overwritten again. Thread notifications fall through both tests.
    if (reason == DLL_PROCESS_ATTACH) {
        record("engine library loaded");
        watchProgram();
    } else if (reason == DLL_PROCESS_DETACH) {
        recordWhatIsLeft();
    }
    return TRUE;
}

// --- The embedding API ------------------------------------------------------

extern "C" {

// Everything is recorded before the first possible failure, so a test of a failing start can still
// check what the program passed. The window class is recorded here too, so it must be registered
// before this call to be seen.
NorvoEngineRef NorvoEngineCreate(const NorvoProject* project)
{
    record("engine-create struct-size-ok=%d assets=%s icu=%s app=%s entrypoint=%s argc=%d",
           project->struct_size == sizeof(NorvoProject) ? 1 : 0, project->assets_path,
           project->icu_data_path, project->app_library_path,
           project->entrypoint ? project->entrypoint : "(default)", project->entrypoint_argc);
    for (int i = 0; i < project->entrypoint_argc; ++i) {
        const std::string argument = project->entrypoint_argv[i];
        // Goes through recordLine because record cuts a line at 1023 characters, too short for a
        // long argument in hexadecimal. "a b" as the first argument is written as "arg 0 3
        // 612062".
        recordLine("arg " + std::to_string(i) + " " + std::to_string(argument.size()) + " " +
                   hex(argument));
    }
    recordProgramClass();
    if (environment("NORVO_TEST_ENGINE_FAIL") == "engine")
        return nullptr;
    // The assets must be a folder, the other two must be files.
    if (!present(project->assets_path, true) || !present(project->icu_data_path, false) ||
        !present(project->app_library_path, false)) {
        record("engine-create missing program files");
        return nullptr;
    }
    auto* engine = new NorvoEngineOpaque;
    engine->running = environment("NORVO_TEST_ENGINE_NOT_RUNNING") != "1";
    return engine;
}

void NorvoEngineDestroy(NorvoEngineRef engine)
{
    record("engine-destroy");
    delete engine;
}

// Takes over the engine whether it succeeds or not: on failure the engine is destroyed here, so
// the caller must not destroy it again.
NorvoViewControllerRef NorvoViewControllerCreate(int width, int height, NorvoEngineRef engine)
{
    record("controller-create %d %d", width, height);
    // Looks only through the windows of the calling thread, so it has to be called on the thread
    // that made the program's window.
    if (environment("NORVO_TEST_ENGINE_CLOSE_EARLY") == "1")
        EnumThreadWindows(GetCurrentThreadId(), closeProgramWindow, 0);
    if (environment("NORVO_TEST_ENGINE_FAIL") == "controller") {
        NorvoEngineDestroy(engine);
        return nullptr;
    }
    auto* controller = new NorvoViewControllerOpaque;
    controller->engine = engine;
    if (environment("NORVO_TEST_ENGINE_FAIL") != "view") {
        controller->view = new NorvoViewOpaque;
        controller->view->window = makeViewWindow(width, height);
        record("view window=%p", static_cast<void*>(controller->view->window));
    }
    s_controller = controller;
    return controller;
}

// The window goes first, while the engine still exists; the controller goes last, because its
// fields are read until then.
void NorvoViewControllerDestroy(NorvoViewControllerRef controller)
{
    record("controller-destroy");
    if (controller->view) {
        DestroyWindow(controller->view->window);
        delete controller->view;
    }
    NorvoEngineDestroy(controller->engine);
    if (s_controller == controller)
        s_controller = nullptr;
    delete controller;
}

NorvoEngineRef NorvoViewControllerGetEngine(NorvoViewControllerRef controller)
{
    return controller->engine;
}

NorvoViewRef NorvoViewControllerGetView(NorvoViewControllerRef controller)
{
    return controller->view;
}

void* NorvoViewGetNativeWindow(NorvoViewRef view)
{
    return view->window;
}

// Each call makes a new registrar, even for a name already used. The returned pointer is valid
// until the engine is destroyed.
NorvoPluginRegistrar* NorvoEngineGetPluginRegistrar(NorvoEngineRef engine, const char* name)
{
    record("registrar %s", name);
    if (!engine->running) {
        std::fputs("Cannot get plugin registrar on an engine that isn't running; call Run first.\n",
                   stderr);
        std::fflush(stderr);
        return nullptr;
    }
    auto registrar = std::make_unique<Registrar>();
    // Copied, so that plugin_name below does not depend on how long the caller's string lives.
    registrar->name = name;
    registrar->registrar.abi_version = NORVO_PLUGIN_ABI_VERSION;
    registrar->registrar.plugin_name = registrar->name.c_str();
    registrar->registrar.add_service = addService;
    registrar->registrar.engine_data = engine;
    engine->registrars.push_back(std::move(registrar));
    return &engine->registrars.back()->registrar;
}

void NorvoEngineSetNextFrameCallback(NorvoEngineRef engine, NorvoNextFrameCallback callback,
                                     void* data)
{
    record("set-next-frame-callback");
    // There is one slot: a second call before the next frame replaces the first callback, which
    // then never runs.
    engine->nextFrame = callback;
    engine->nextFrameData = data;
}

void NorvoViewControllerForceRedraw(NorvoViewControllerRef controller)
{
    record("force-redraw");
    // Drawn from the message loop, as a real engine's raster thread would
    // hand a frame back later.
    if (environment("NORVO_TEST_ENGINE_NO_FRAME") != "1")
        PostMessageW(controller->view->window, kFrameMessage, 0, 0);
}

bool NorvoViewControllerHandleTopLevelWindowMessage(NorvoViewControllerRef, void* window,
                                                    void* message, intptr_t* result)
{
    const MSG* msg = static_cast<const MSG*>(message);
    // Only messages the program is expected to forward are written down; others pass without a
    // line, which keeps the record short.
    switch (msg->message) {
    case WM_SIZE:
    case WM_DPICHANGED:
    case WM_ACTIVATE:
    case WM_FONTCHANGE:
    case WM_DWMCOLORIZATIONCOLORCHANGED:
    case WM_CLOSE:
    case WM_DESTROY:
        record("message 0x%04x window-matches=%d wparam=%llu lparam=%lld", msg->message,
               msg->hwnd == window ? 1 : 0, static_cast<unsigned long long>(msg->wParam),
               static_cast<long long>(msg->lParam));
        break;
    }
    const std::string handled = environment("NORVO_TEST_ENGINE_HANDLE");
    // Base 0 lets the switch be written either way: "0x10" and "16" both claim WM_CLOSE. The
    // result is written only for a claimed message.
    if (!handled.empty() && std::strtoul(handled.c_str(), nullptr, 0) == msg->message) {
        *result = 4242;
        return true;
    }
    return false;
}

void NorvoEngineReloadSystemFonts(NorvoEngineRef)
{
    record("reload-system-fonts");
}

UINT NorvoDesktopGetDpiForMonitor(HMONITOR monitor)
{
    UINT x = 96;
    UINT y = 96;
    // If the monitor cannot be asked, the DPI of the whole screen is used instead. Only the
    // horizontal value is returned.
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y))) {
        HDC screen = GetDC(nullptr);
        x = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSX));
        ReleaseDC(nullptr, screen);
    }
    record("dpi-for-monitor %u", x);
    return x;
}

void NorvoDesktopResyncOutputStreams(void)
{
    record("resync-output-streams");
}

} // extern "C"
