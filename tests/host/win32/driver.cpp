// Drives the real Windows program as a user and the system would: starts it
// with arguments and settings, finds its window by process, reads the
// window's place, sends it messages, and reads its exit code, its standard
// error and what the test engine and plug-ins recorded of its calls.
//
//     win32_host_driver <group>
//
// Prints one line per check and ends with 0 only when every check held.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <windows.h>

#include "host/win32/win32_window.h"

namespace {

constexpr UINT kDropFocusMessage = WM_APP + 2; // the test engine's view drops its focus
constexpr DWORD kStartDeadlineMs = 30000;
constexpr DWORD kExitDeadlineMs = 20000;

// Failed checks so far. check() only counts and carries on, so a group that can't continue must
// return by itself; wmain turns the count into the exit code.
int s_failures = 0;

// Flushes after each line, so that the report up to that point survives if a later step hangs and
// the driver is stopped.
void check(bool condition, const std::string& what)
{
    std::printf("%s %s\n", condition ? "ok  " : "FAIL", what.c_str());
    std::fflush(stdout);
    if (!condition)
        ++s_failures;
}

// Asks for the size first, then converts into a string of that size. The length is passed
// explicitly, so no terminator is counted. Empty text returns early because the conversion call
// treats a length of 0 as an error.
std::string utf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Read as unsigned: a byte from 0x80 up could be negative as a plain char, and the shift would
    // then index outside the digits. The byte 0xce gives "ce".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// A text on one line, for the report.
std::string oneLine(std::string text)
{
    // The search resumes two characters on, past the backslash and the n just put in. In "a",
    // newline, "b" the newline is at 1, and the search goes on at 3.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2))
        text.replace(at, 1, "\\n");
    return text;
}

// Window handles are compared with the record as text, so this must print them the same way as the
// record does.
std::string pointer(HWND window)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%p", static_cast<void*>(window));
    return text;
}

// Polls `done` until it holds or the deadline passes; the deadline only
// bounds a hang, it is never the expected way out.
bool waitUntil(const std::function<bool()>& done, DWORD deadlineMs)
{
    // The condition is tried before the clock is read, so one that holds already costs no sleep,
    // and even a deadline of 0 gives it one try.
    const ULONGLONG end = GetTickCount64() + deadlineMs;
    while (!done()) {
        if (GetTickCount64() > end)
            return false;
        Sleep(10);
    }
    return true;
}

// Accepts both kinds of slash and drops the last one, so callers add their own separator. A path
// without a slash comes back whole.
std::wstring folderOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L"\\/"));
}

// The program, its data and the records are looked for relative to the driver's own file, so the
// current directory doesn't matter.
std::wstring driverFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return folderOf(std::wstring(path, length));
}

std::vector<std::string> readLines(const std::wstring& path)
{
    std::vector<std::string> lines;
    // The program may still have the file open for writing, so writing must be shared or the open
    // would fail. A file that doesn't exist yet reads as no lines, which the polling callers take
    // as "not yet".
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lines;
    std::string text;
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    size_t start = 0;
    while (start < text.size()) {
        // A last line without a newline is returned too, so a poll can see a line that is still
        // being written. A closing newline adds no empty line, because `start` then equals the
        // size.
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Puts a bare newline after each line, so CRLF endings and a last line without a newline compare
// equal to the expected texts. A missing file gives an empty string, just as an empty one does.
std::string readAll(const std::wstring& path)
{
    std::string all;
    for (const auto& line : readLines(path))
        all += line + "\n";
    return all;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    // When the text is shorter than the prefix, compare() sees the shorter text and reports a
    // difference, so no length test is needed.
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Counts by prefix, so callers end a word with a space where a longer word must not count, as in
// "plugin " and "frame ".
int count(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return startsWith(l, prefix);
    }));
}

// Whether lines starting with each prefix occur in this order (others may
// come between).
bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes,
             std::string* missing = nullptr)
{
    // Each prefix takes the first line that fits and uses it up. The list {"engine-create",
    // "engine-create missing program files"} therefore needs two lines, although the second line
    // alone would fit both prefixes.
    size_t at = 0;
    for (const auto& prefix : prefixes) {
        while (at < lines.size() && !startsWith(lines[at], prefix))
            ++at;
        if (at == lines.size()) {
            if (missing)
                *missing = prefix;
            return false;
        }
        ++at;
    }
    return true;
}

// On failure the report names the first prefix not found after the earlier ones. That line may be
// in the record, but too early.
void checkInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& prefixes,
                  const std::string& what)
{
    std::string missing;
    const bool held = inOrder(lines, prefixes, &missing);
    check(held, what + (held ? "" : " (missing or out of order: \"" + missing + "\")"));
}

// --- Registry ---------------------------------------------------------------

constexpr const wchar_t* kThemeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Writes to the real settings of the user who runs the driver, so a value stays for later runs
// until something sets or removes it.
void setDword(const wchar_t* key, const wchar_t* name, DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
}

void setText(const wchar_t* key, const wchar_t* name, const wchar_t* value)
{
    // The size of a text value is in bytes and includes the terminator: L"0" is two units, so 4
    // bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value,
                    static_cast<DWORD>((std::wcslen(value) + 1) * sizeof(wchar_t)));
}

// The result is ignored, so removing a value that is already gone is not a failure.
void removeValue(const wchar_t* key, const wchar_t* name)
{
    RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
}

void setMonitorDpi(DWORD dpi)
{
    setDword(L"Control Panel\\Desktop", L"LogPixels", dpi);
}

// --- Starting the program ---------------------------------------------------

std::wstring quoted(const std::wstring& argument)
{
    // Quotes an argument so that the usual Windows command-line rules give back the same text.
    // Without blanks or quotes it can stand as it is; an empty one must become "" or it would
    // vanish and shift those after it.
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
        } else if (c == L'"') {
            // A quote needs a backslash of its own, and the backslashes right before it must be
            // doubled, or they would be read as escapes. With none before it one is written; with
            // two before it, five.
            out.append(backslashes * 2 + 1, L'\\');
            backslashes = 0;
        } else {
            out.append(backslashes, L'\\');
            backslashes = 0;
        }
        if (c != L'\\')
            out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// How to start the program. The environment pairs are set for this one start and taken away again
// afterwards.
struct Launch
{
    std::vector<std::wstring> arguments;
    std::vector<std::pair<std::wstring, std::wstring>> environment;
    std::wstring folder; // where the program is; the driver's own by default
    // When set, the Program constructor serves as the debugger and returns only once the program
    // has ended or the exit deadline has passed.
    bool underDebugger = false;
};

// A start with one switch of the test engine set.
Launch withSwitch(const wchar_t* name, const wchar_t* value)
{
    Launch launch;
    launch.environment = {{name, value}};
    return launch;
}

/** @brief One run of the program, with its record and its standard error. */
class Program
{
public:
    // Starts the program at once. `name` labels the checks and also names the record and error
    // files, so it must be plain ASCII that a file name can hold, and two runs with the same name
    // would share their files.
    explicit Program(const std::string& name, Launch launch = {}) : m_launch(std::move(launch))
    {
        const std::wstring records = driverFolder() + L"\\records";
        CreateDirectoryW(records.c_str(), nullptr);
        const std::wstring base = records + L"\\" + std::wstring(name.begin(), name.end());
        m_recordPath = base + L".record";
        m_errorPath = base + L".err";
        // Files from an earlier run go first; otherwise a poll could find an old line and take it
        // for this run's.
        DeleteFileW(m_recordPath.c_str());
        DeleteFileW(m_errorPath.c_str());
        if (m_launch.folder.empty())
            m_launch.folder = driverFolder();
        m_started = start();
        check(m_started, name + ": the program starts");
    }

    ~Program()
    {
        // The handle is null when the start failed, and then there is nothing to release. A
        // program still running here, after a check failed or a group returned early, is ended so
        // that it can't disturb the next run.
        if (m_process.hProcess) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(m_process.hProcess, 99);
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }

    bool started() const { return m_started; }
    DWORD processId() const { return m_process.dwProcessId; }
    DWORD threadId() const { return m_process.dwThreadId; }
    HANDLE process() const { return m_process.hProcess; }

    // The program's main window, hidden or not.
    HWND findWindow(DWORD deadlineMs = kStartDeadlineMs)
    {
        HWND found = nullptr;
        // Gives up as soon as the program has exited, so a failed start does not use up the whole
        // deadline. The result is then null.
        waitUntil([&] {
            found = windowOf(processId());
            return found != nullptr || exited();
        }, deadlineMs);
        return found;
    }

    HWND waitShown()
    {
        HWND found = nullptr;
        // The main window exists hidden before its first frame, so finding it is not enough.
        // Visibility is tested again after the wait, because the wait also ends when the program
        // exits or time runs out.
        waitUntil([&] {
            found = windowOf(processId());
            return (found && IsWindowVisible(found)) || exited();
        }, kStartDeadlineMs);
        return found && IsWindowVisible(found) ? found : nullptr;
    }

    // A wait of 0 ms asks for the state without blocking.
    bool exited() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_OBJECT_0; }

    // The exit code, or -1 when the program did not end in time.
    long waitExit()
    {
        // The debug loop has already run inside the constructor and has kept the code from the
        // exit event. It stays -1 when that event did not come in time.
        if (m_launch.underDebugger)
            return m_debugExitCode;
        if (WaitForSingleObject(m_process.hProcess, kExitDeadlineMs) != WAIT_OBJECT_0)
            return -1;
        DWORD code = 0;
        GetExitCodeProcess(m_process.hProcess, &code);
        return static_cast<long>(code);
    }

    std::vector<std::string> record() const { return readLines(m_recordPath); }

    // Whether the record comes to hold a line starting with `prefix`.
    bool waitRecord(const std::string& prefix)
    {
        // Reads the whole record again at each poll, so a line that was written before the call
        // counts too.
        return waitUntil([&] { return count(record(), prefix) > 0; }, kStartDeadlineMs);
    }
    std::string errors() const { return readAll(m_errorPath); }

    static HWND windowOf(DWORD process)
    {
        // The callback has no captures, as EnumWindows takes a plain function pointer, so the
        // process looked for and the window found travel through this structure.
        struct Search
        {
            DWORD process;
            HWND found;
        } search{process, nullptr};
        EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                wchar_t name[256];
                // Both the owner and the class must match: the process may own other top-level
                // windows, and another run may have a window of the same class. Returning FALSE
                // stops the enumeration at the first hit.
                if (owner == s->process && GetClassNameW(window, name, 256) &&
                    std::wcscmp(name, norvo::host::Win32Window::kClassName) == 0) {
                    s->found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

private:
    bool start()
    {
        const std::wstring program = m_launch.folder + L"\\norvo_palen_files.exe";
        // By convention the program's path comes first on the command line, and it is quoted like
        // the arguments because the folder may contain blanks.
        std::wstring commandLine = quoted(program);
        for (const auto& argument : m_launch.arguments)
            commandLine += L" " + quoted(argument);

        // The variables are set on the driver itself, since the new process gets a copy of the
        // driver's environment. They are removed right after the start so that the next run
        // doesn't inherit this run's switches.
        SetEnvironmentVariableW(L"NORVO_TEST_RECORD", m_recordPath.c_str());
        for (const auto& [name, value] : m_launch.environment)
            SetEnvironmentVariableW(name.c_str(), value.c_str());

        // The handle reaches the program only because it is marked inheritable here and
        // CreateProcessW is told to inherit handles. Reading is shared, so errors() works while
        // the program is still running.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        HANDLE error = CreateFileW(m_errorPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, 0, nullptr);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = nullptr;
        // Standard output goes to the same file, so errors() returns both streams, and a check for
        // an empty file covers both.
        startup.hStdOutput = error;
        startup.hStdError = error;
        DWORD flags = CREATE_UNICODE_ENVIRONMENT;
        // DETACHED_PROCESS leaves the program without the driver's console, which the console
        // group needs. DEBUG_ONLY_THIS_PROCESS keeps processes that the program might start out of
        // the debug loop.
        if (m_launch.underDebugger)
            flags |= DEBUG_ONLY_THIS_PROCESS | DETACHED_PROCESS;
        const BOOL made = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr,
                                         TRUE, flags, nullptr, m_launch.folder.c_str(), &startup,
                                         &m_process);
        if (!made)
            std::printf("     CreateProcess failed: %lu (command line of %zu units)\n",
                        GetLastError(), commandLine.size());
        // The program holds its own inherited handle, so closing the driver's does not cut off its
        // output.
        CloseHandle(error);

        SetEnvironmentVariableW(L"NORVO_TEST_RECORD", nullptr);
        for (const auto& entry : m_launch.environment)
            SetEnvironmentVariableW(entry.first.c_str(), nullptr);
        // Debug events are delivered to the thread that created the process, so the loop has to
        // run here, on the same thread.
        if (made && m_launch.underDebugger)
            debugUntilExit();
        return made != FALSE;
    }

    // A debugger that only lets the program run: enough for the program to
    // see one attached.
    void debugUntilExit()
    {
        const ULONGLONG end = GetTickCount64() + kExitDeadlineMs;
        DEBUG_EVENT event;
        while (GetTickCount64() < end) {
            // Waits in slices of half a second, so the overall deadline is looked at even when no
            // event comes.
            if (!WaitForDebugEvent(&event, 500))
                continue;
            DWORD status = DBG_CONTINUE;
            // Windows raises a breakpoint when a debugged process starts; it is swallowed, or the
            // program would end there. Other exceptions are passed on as not handled, so the
            // program's own handlers see them as they would without a debugger.
            if (event.dwDebugEventCode == EXCEPTION_DEBUG_EVENT &&
                event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            // The file handles in the library and process events belong to the debugger, which
            // must close them; left open, they would pile up with each library loaded.
            if (event.dwDebugEventCode == LOAD_DLL_DEBUG_EVENT && event.u.LoadDll.hFile)
                CloseHandle(event.u.LoadDll.hFile);
            if (event.dwDebugEventCode == CREATE_PROCESS_DEBUG_EVENT && event.u.CreateProcessInfo.hFile)
                CloseHandle(event.u.CreateProcessInfo.hFile);
            // The exit event must be continued like the others before the process can go, so the
            // loop returns after ContinueDebugEvent and not here.
            const bool last = event.dwDebugEventCode == EXIT_PROCESS_DEBUG_EVENT;
            if (last)
                m_debugExitCode = static_cast<long>(event.u.ExitProcess.dwExitCode);
            ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
            if (last)
                return;
        }
    }

    Launch m_launch;
    std::wstring m_recordPath;
    std::wstring m_errorPath;
    // Starts zeroed, so that the destructor can tell a failed start by its null handle.
    PROCESS_INFORMATION m_process{};
    bool m_started = false;
    long m_debugExitCode = -1;
};

// In screen coordinates, with borders and caption for a top-level window. The rectangle stays all
// zero when the call fails, as it does for a window that is gone.
RECT windowRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

std::string describe(const RECT& r)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%ld, %ld) %ld x %ld", r.left, r.top, r.right - r.left,
                  r.bottom - r.top);
    return text;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// GetFocus would answer for the driver's own thread, so the program's thread is asked by its id.
// Null means that no window of that thread has the focus, or that the thread could not be asked.
HWND focusOf(DWORD thread)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// The view's rectangle in the client coordinates of its parent.
RECT childRect(HWND parent, HWND child)
{
    RECT r = windowRect(child);
    // The rectangle is passed as two points, its top left and bottom right corners, so one call
    // moves both from screen to client coordinates.
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT clientRect(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return r;
}

// Closes the program as the user does and checks that it ends well and
// leaves nothing behind.
void closeAndCheck(Program& program, HWND window, const std::string& name)
{
    // The message is posted, so this returns at once and waitExit() does the waiting. The record
    // is read after the exit, when its last line has been written.
    PostMessageW(window, WM_CLOSE, 0, 0);
    check(program.waitExit() == 0, name + ": closing the window ends the program with 0");
    const auto lines = program.record();
    // 0x0010 is WM_CLOSE and 0x0002 is WM_DESTROY. The controller must go before the engine, and
    // the exit line counts what is left of the windows and the class.
    checkInOrder(lines,
                 {"message 0x0010", "message 0x0002", "controller-destroy", "engine-destroy",
                  "exit windows-left=0 class-registered=0"},
                 name + ": close, destroy, the view and engine released, no window or class left");
}

// --- Groups -----------------------------------------------------------------

void startAtDpi(DWORD dpi, const RECT& expected, const std::string& name)
{
    // Must come before the start, as the program's first window is placed and scaled by this
    // setting.
    setMonitorDpi(dpi);
    Program program(name);
    if (!program.started())
        return;
    HWND window = program.waitShown();
    check(window != nullptr, name + ": the window is shown");
    if (!window)
        return;
    const RECT frame = windowRect(window);
    check(sameRect(frame, expected),
          name + ": outer frame " + describe(frame) + ", expected " + describe(expected));

    wchar_t title[128] = L"";
    GetWindowTextW(window, title, 128);
    check(std::wstring(title) == L"Norvo Palen Files", name + ": title \"" + utf8(title) + "\"");

    const LONG style = GetWindowLongW(window, GWL_STYLE);
    // WS_OVERLAPPEDWINDOW is several bits, so the masked value is compared with the whole; a test
    // for non-zero would pass with just one of them.
    check((style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW && !(style & (WS_POPUP | WS_CHILD)),
          name + ": an overlapped window with caption, menu, thick frame, minimise and maximise");
    check(!IsZoomed(window) && !IsIconic(window), name + ": shown normally");
    check(GetMenu(window) == nullptr, name + ": no menu");
    check(GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window)) ==
              DPI_AWARENESS_PER_MONITOR_AWARE,
          name + ": the window is per-monitor DPI aware");

    // GW_CHILD gives the topmost child, which is taken for the view. The record is compared with
    // this handle further down.
    HWND child = GetWindow(window, GW_CHILD);
    check(child != nullptr, name + ": the view is the window's child");
    const RECT client = clientRect(window);
    check(child && sameRect(childRect(window, child), client),
          name + ": the view fills the client area " + describe(client));
    check(child && focusOf(program.threadId()) == child, name + ": the view has the keyboard focus");

    // This is the last line looked for below, and it is written after the window has become
    // visible. Waiting for it lets one reading of the record serve the checks that follow.
    check(program.waitRecord("after next-frame callback"), name + ": the first frame was drawn");
    auto lines = program.record();
    check(count(lines, "class style=0x3 arrow=1 icon-101=1 menu=0") == 1,
          name + ": the class redraws on resizing, with the arrow cursor, icon 101 and no menu");
    // The view must be made with the client size, which is smaller than the outer frame: at 96 DPI
    // the frame is 1280 wide, and the borders take their share from that.
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    checkInOrder(
        lines,
        {"watching dwm=1 look-up=1", "dpi-for-monitor " + std::to_string(dpi),
         "look-up EnableNonClientDpiScaling found=1",
         "enable-non-client-dpi-scaling window=" + pointer(window) + " class=NORVO_PALEN_FILES_WINDOW",
         "engine-create struct-size-ok=1 assets=data\\assets icu=data\\icudtl.dat "
         "app=data\\app.so entrypoint=(default) argc=0",
         "controller-create " + std::to_string(width) + " " + std::to_string(height),
         "view window=" + pointer(child)},
        name + ": the monitor's DPI, non-client scaling, then the engine with the project and "
               "a view of the client area's physical size");
    // The first frame is drawn while the window is still hidden, and the callback then shows it.
    // The 0 followed by the 1 proves that no empty window was on screen before.
    checkInOrder(lines,
                 {"registrar AudioPlayerPlugin", "plugin audio_player registrar=AudioPlayerPlugin abi=1",
                  "service AudioPlayerPlugin test.audio_player",
                  "registrar FfmpegWrapperPlugin", "plugin ffmpeg_wrapper registrar=FfmpegWrapperPlugin",
                  "registrar FileSelectorPlugin", "plugin file_selector registrar=FileSelectorPlugin",
                  "registrar ClipboardPlugin", "plugin clipboard registrar=ClipboardPlugin",
                  "registrar SharePlugin", "plugin share registrar=SharePlugin",
                  "registrar UrlLauncherPlugin", "plugin url_launcher registrar=UrlLauncherPlugin",
                  "registrar VideoPlayerPlugin", "plugin video_player registrar=VideoPlayerPlugin",
                  "service VideoPlayerPlugin test.video_player",
                  "set-next-frame-callback", "force-redraw", "frame 1 top-level-visible=0",
                  "after next-frame callback top-level-visible=1"},
                 name + ": seven plug-ins in order, then the first frame shows the window");
    check(count(lines, "plugin ") == 7 && count(lines, "registrar ") == 7,
          name + ": each plug-in registered once");
    check(count(lines, "resync-output-streams") == 0,
          name + ": no console made without a debugger");
    // Standard error is read after the close, so lines written while shutting down count too.
    closeAndCheck(program, window, name);
    check(program.errors().empty(), name + ": nothing on standard error");
}

void start96Dpi()
{
    // A RECT holds edges, not sizes: the right edge is 10 + 1280 = 1290 and the bottom edge 10 +
    // 720 = 730.
    startAtDpi(96, RECT{10, 10, 10 + 1280, 10 + 720}, "96 DPI");
}

void start144Dpi()
{
    // 144 / 96 = 1.5, and position and size both grow by it: 10 becomes 15, 1280 becomes 1920 and
    // 720 becomes 1080.
    startAtDpi(144, RECT{15, 15, 15 + 1920, 15 + 1080}, "144 DPI");
    setMonitorDpi(96);
}

// An argument as it is passed and the bytes the engine must get for it. An empty `received` stands
// for an empty argument and for one that could not be converted.
struct ArgumentCase
{
    std::wstring given;
    std::string received; // UTF-8
};

// Checks that the program handed exactly `cases` to the engine, in order.
void checkArguments(Program& program, const std::vector<ArgumentCase>& cases, const std::string& name)
{
    // The view controller is made after the engine, so once its line is there, the engine's line
    // with the arguments has been written.
    check(program.waitRecord("controller-create"), name + ": the engine was made");
    const auto lines = program.record();
    check(count(lines, "engine-create ") == 1 &&
              inOrder(lines, {"engine-create struct-size-ok=1 assets=data\\assets icu=data\\icudtl.dat "
                              "app=data\\app.so entrypoint=(default) argc=" +
                              std::to_string(cases.size())}),
          name + ": " + std::to_string(cases.size()) + " arguments, without the program's path");
    for (size_t i = 0; i < cases.size(); ++i) {
        // A recorded argument is its index, its length in bytes and the bytes in hex, so odd
        // characters can't break the line. "two words" in place 4 is "arg 4 9 74776f20776f726473".
        // The whole line must match, not just a prefix.
        const std::string expected = "arg " + std::to_string(i) + " " +
                                     std::to_string(cases[i].received.size()) + " " +
                                     hex(cases[i].received);
        const bool found = std::find(lines.begin(), lines.end(), expected) != lines.end();
        const std::string& text = cases[i].received;
        // Shortens long texts for the report alone; the comparison above used the full bytes.
        const std::string shown = text.size() > 40 ? text.substr(0, 12) + "... (" +
                                                         std::to_string(text.size()) + " bytes)"
                                                   : text;
        check(found, name + ": #" + std::to_string(i) + " arrives as \"" + shown + "\"");
    }
    HWND window = program.waitShown();
    check(window != nullptr, name + ": the window is shown");
    if (window)
        closeAndCheck(program, window, name);
}

void arguments()
{
    // Chosen to cover characters of two, three and four UTF-8 bytes, plus what quoting can get
    // wrong: an empty argument, blanks, quotes and a backslash at the end. "last" shows that an
    // argument which arrives empty still holds its place.
    const std::vector<ArgumentCase> cases = {
        {L"\u039a\u03b1\u03bb\u03b7\u03bc\u03ad\u03c1\u03b1",
         "\xce\x9a\xce\xb1\xce\xbb\xce\xb7\xce\xbc\xce\xad\xcf\x81\xce\xb1"},
        {L"\u65e5\u672c\u8a9e", "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"},
        {L"", ""},
        {L"two words", "two words"},
        {L"a\xD800z", ""}, // a lone surrogate is not UTF-16
        {L"say \"hi\"\\", "say \"hi\"\\"},
        {L"last", "last"},
    };
    Launch launch;
    for (const auto& c : cases)
        launch.arguments.push_back(c.given);
    Program program("arguments", launch);
    if (program.started())
        checkArguments(program, cases, "arguments");

    // The system cuts a whole command line at 32767 units, so a longer
    // argument cannot be passed by starting the program: the test engine
    // hands the program this command line in place of its own.
    const std::vector<ArgumentCase> longOnes = {
        {std::wstring(40000, L'x'), std::string(32767, 'x')},
        // Cut inside the emoji's surrogate pair: what is left is not UTF-16.
        {std::wstring(32766, L'y') + L"\U0001F600", ""},
        {L"after", "after"},
    };
    // The arguments are joined without quoting, which works because none of them holds a blank or
    // a quote. The total is 21 + 40001 + 32769 + 6 = 72797 units, with a blank counted for each
    // argument and two units for the emoji.
    std::wstring commandLine = L"norvo_palen_files.exe";
    for (const auto& c : longOnes)
        commandLine += L" " + c.given;
    const std::wstring path = driverFolder() + L"\\records\\long-command-line.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // Writes the bare UTF-16 units, with no mark in front and no terminator, so the file's size
    // alone gives the length.
    WriteFile(file, commandLine.data(), static_cast<DWORD>(commandLine.size() * sizeof(wchar_t)),
              &written, nullptr);
    CloseHandle(file);
    Program second("long arguments", withSwitch(L"NORVO_TEST_COMMAND_LINE", path.c_str()));
    if (second.started()) {
        // Confirms first that the supplied line is in use and complete; otherwise the argument
        // checks would be judging the program's own command line.
        check(second.waitRecord("command line supplied, " + std::to_string(commandLine.size()) + " units"),
              "long arguments: the command line of " + std::to_string(commandLine.size()) +
                  " units is in place");
        checkArguments(second, longOnes, "long arguments");
    }
}

void messages()
{
    Program program("messages");
    if (!program.started())
        return;
    HWND window = program.waitShown();
    check(window != nullptr, "messages: the window is shown");
    if (!window)
        return;
    // Kept for the whole test: later steps compare positions and focus with this handle, so the
    // view must stay the same window.
    HWND child = GetWindow(window, GW_CHILD);

    // Size: the view follows the client area.
    SetWindowPos(window, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The view may follow a moment later, so this polls. The test for a width under 800 matters:
    // before the resize the view already filled the old, wider client area, and equality alone
    // would pass at once.
    const bool followed = waitUntil([&] {
        const RECT client = clientRect(window);
        return client.right < 800 && sameRect(childRect(window, child), client);
    }, 5000);
    check(followed, "size: the view is resized to the new client area " + describe(clientRect(window)));
    // 0x0005 is WM_SIZE. One such line is enough, since sizes set during creation may be recorded
    // too.
    check(count(program.record(), "message 0x0005 window-matches=1") > 0,
          "size: the message was offered to the view first");

    // DPI change: the window takes the rectangle the system suggests.
    const RECT suggested{100, 120, 100 + 1500, 120 + 900};
    // The message carries a pointer, and the program reads it in its own address space, where the
    // driver's address would mean nothing. The rectangle is therefore written into memory
    // allocated inside the program.
    void* remote = VirtualAllocEx(program.process(), nullptr, sizeof(RECT), MEM_COMMIT | MEM_RESERVE,
                                  PAGE_READWRITE);
    SIZE_T written = 0;
    WriteProcessMemory(program.process(), remote, &suggested, sizeof(suggested), &written);
    DWORD_PTR answer = 0;
    // The send returns after the window has handled the message, so the next checks need no
    // polling. The time limit keeps a stuck program from blocking the driver.
    SendMessageTimeoutW(window, WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(remote),
                        SMTO_ABORTIFHUNG, 5000, &answer);
    check(sameRect(windowRect(window), suggested),
          "DPI change: moved and resized to the suggestion " + describe(windowRect(window)));
    check(sameRect(childRect(window, child), clientRect(window)), "DPI change: the view follows");
    check(IsWindowVisible(window) && !IsIconic(window), "DPI change: still shown normally");

    // Activation: the view gets the keyboard focus back.
    SendMessageTimeoutW(child, kDropFocusMessage, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    // Without this check, a view that had kept its focus all along would make the next one pass.
    check(focusOf(program.threadId()) != child, "activation: the view lost the focus first");
    SendMessageTimeoutW(window, WM_ACTIVATE, WA_ACTIVE, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    check(focusOf(program.threadId()) == child, "activation: the view has the focus again");
    // 0x0006 is WM_ACTIVATE. The order matters: the view is offered the message before the host
    // gives it the focus.
    checkInOrder(program.record(), {"view dropped focus", "message 0x0006", "view focus"},
                 "activation: offered to the view, then the focus moved to it");

    // Font change: the engine reloads the system fonts.
    SendMessageTimeoutW(window, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    // 0x001d is WM_FONTCHANGE.
    checkInOrder(program.record(), {"message 0x001d", "reload-system-fonts"},
                 "font change: the engine reloads the system fonts");
    closeAndCheck(program, window, "messages");

    // A message the view handles goes no further, and its result comes back.
    Program second("handled message", withSwitch(L"NORVO_TEST_ENGINE_HANDLE", L"0x001D"));
    // This run has a switch that makes the view claim WM_FONTCHANGE, the message which the run
    // above left to the host.
    HWND other = second.waitShown();
    check(other != nullptr, "handled message: the window is shown");
    if (!other)
        return;
    // Cleared, so that an answer left from an earlier message can't pass for this one.
    answer = 0;
    SendMessageTimeoutW(other, WM_FONTCHANGE, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
    check(answer == 4242, "handled message: the view's result is returned (" + std::to_string(answer) + ")");
    check(count(second.record(), "message 0x001d") == 1 &&
              count(second.record(), "reload-system-fonts") == 0,
          "handled message: the host does not reload the fonts itself");
    closeAndCheck(second, other, "handled message");
}

// Covers how the app theme setting reaches the title bar. The setting says "light" and the title
// bar is asked for "dark", so the value is turned round: 0 gives 1, and other numbers give 0. A
// value that is missing or not a number must lead to no call.
void titleBarTheme()
{
    struct Case
    {
        const char* name;
        std::function<void()> set;
        int expected; // the dark-mode value asked for, or -1 for no call
    };
    const std::vector<Case> cases = {
        {"dark apps (0)", [] { setDword(kThemeKey, L"AppsUseLightTheme", 0); }, 1},
        {"light apps (1)", [] { setDword(kThemeKey, L"AppsUseLightTheme", 1); }, 0},
        {"another number (2)", [] { setDword(kThemeKey, L"AppsUseLightTheme", 2); }, 0},
        {"no value", [] { removeValue(kThemeKey, L"AppsUseLightTheme"); }, -1},
        {"a text, not a number", [] { setText(kThemeKey, L"AppsUseLightTheme", L"0"); }, -1},
    };
    // Picks out the requests to the title bar in the order they were made, so both parts below can
    // count them and look at the newest.
    const auto attributeCalls = [](const std::vector<std::string>& lines) {
        std::vector<std::string> calls;
        for (const auto& line : lines)
            if (startsWith(line, "dwm-attribute "))
                calls.push_back(line);
        return calls;
    };
    // Builds the complete line expected in the record, including the window, so a right value sent
    // to another window does not pass.
    const auto call = [](HWND window, int value) {
        return "dwm-attribute window=" + pointer(window) + " attribute=20 value=" +
               std::to_string(value) + " size=4";
    };

    // At creation, before the content is made.
    for (const auto& c : cases) {
        // Set before the start, since this part is about what the window reads while it is being
        // created.
        c.set();
        Program program(std::string("theme at start, ") + c.name);
        HWND window = program.waitShown();
        check(window != nullptr, std::string("theme at start, ") + c.name + ": shown");
        if (!window)
            continue;
        const auto lines = program.record();
        const auto calls = attributeCalls(lines);
        if (c.expected < 0) {
            check(calls.empty(), std::string("theme at start, ") + c.name + ": title bar left alone");
        } else {
            // Exactly one request, made before the engine exists, so the title bar has its colour
            // before content can appear.
            check(calls.size() == 1 && calls[0] == call(window, c.expected) &&
                      inOrder(lines, {"dwm-attribute", "engine-create"}),
                  std::string("theme at start, ") + c.name + ": asks for dark=" +
                      std::to_string(c.expected) + " before the content is made");
        }
        closeAndCheck(program, window, std::string("theme at start, ") + c.name);
    }

    // While running: each colourisation change reads the setting again.
    cases.front().set();
    Program program("theme switching");
    HWND window = program.waitShown();
    check(window != nullptr, "theme switching: shown");
    if (!window)
        return;
    // The request made at creation is already in the record, so what counts below is the growth
    // from here.
    size_t before = attributeCalls(program.record()).size();
    // The first case sets the value that the window already has and still expects a new request:
    // the setting is read and applied on each message, not just when it differs.
    for (const auto& c : cases) {
        c.set();
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
        const auto calls = attributeCalls(program.record());
        if (c.expected < 0) {
            check(calls.size() == before,
                  std::string("theme switching, ") + c.name + ": title bar left alone");
        } else {
            check(calls.size() == before + 1 && calls.back() == call(window, c.expected),
                  std::string("theme switching, ") + c.name + ": asks for dark=" +
                      std::to_string(c.expected));
        }
        before = calls.size();
    }
    // 0x0320 is WM_DWMCOLORIZATIONCOLORCHANGED. It was sent once per case, so the count must equal
    // the number of cases.
    check(count(program.record(), "message 0x0320") == static_cast<int>(cases.size()),
          "theme switching: each change was offered to the view first");
    closeAndCheck(program, window, "theme switching");
    removeValue(kThemeKey, L"AppsUseLightTheme");
}

// Copies the program and its libraries into a folder of their own, with the
// program files named.
std::wstring layout(const std::wstring& name, bool assets, bool icu, bool app)
{
    // Existing files are overwritten and an existing folder is used as it is, so the driver can
    // run again in the same place.
    const std::wstring from = driverFolder();
    const std::wstring to = from + L"\\" + name;
    CreateDirectoryW(to.c_str(), nullptr);
    for (const wchar_t* file : {L"norvo_palen_files.exe", L"norvo_embedding.dll",
                                L"audio_player_plugin.dll", L"ffmpeg_wrapper_plugin.dll",
                                L"file_selector_plugin.dll", L"clipboard_plugin.dll",
                                L"share_plugin.dll", L"url_launcher_plugin.dll",
                                L"video_player_plugin.dll"})
        CopyFileW((from + L"\\" + file).c_str(), (to + L"\\" + file).c_str(), FALSE);
    // The data folder is made only when something goes into it, so with three times false it does
    // not exist at all. The assets folder is made empty.
    if (assets || icu || app)
        CreateDirectoryW((to + L"\\data").c_str(), nullptr);
    if (assets)
        CreateDirectoryW((to + L"\\data\\assets").c_str(), nullptr);
    if (icu)
        CopyFileW((from + L"\\data\\icudtl.dat").c_str(), (to + L"\\data\\icudtl.dat").c_str(), FALSE);
    if (app)
        CopyFileW((from + L"\\data\\app.so").c_str(), (to + L"\\data\\app.so").c_str(), FALSE);
    return to;
}

void failures()
{
    const std::string kFailed = "Failed to create view controller.\n";
    struct Case
    {
        const char* name;
        Launch launch;
        std::string errors;                // exactly what standard error holds
        std::vector<std::string> sequence; // what the record shows, in order
    };
    // The copies are laid out while this table is built, before the first run. A start from a copy
    // has no arguments and no switches, just its folder.
    const std::vector<Case> cases = {
        {"no view controller", withSwitch(L"NORVO_TEST_ENGINE_FAIL", L"controller"), kFailed,
         {"controller-create", "engine-destroy"}},
        {"no engine", withSwitch(L"NORVO_TEST_ENGINE_FAIL", L"engine"), kFailed, {"engine-create"}},
        {"a controller without a view", withSwitch(L"NORVO_TEST_ENGINE_FAIL", L"view"), "",
         {"controller-create", "controller-destroy", "engine-destroy"}},
        {"no data folder", {{}, {}, layout(L"without-data", false, false, false)}, kFailed,
         {"engine-create", "engine-create missing program files"}},
        {"no application library", {{}, {}, layout(L"without-app", true, true, false)}, kFailed,
         {"engine-create", "engine-create missing program files"}},
    };
    for (const auto& c : cases) {
        Program program(c.name, c.launch);
        if (!program.started())
            continue;
        // Waits for the end first, so that the error text and the record are complete when they
        // are read.
        const long code = program.waitExit();
        check(code == 1, std::string(c.name) + ": ends with 1 (" + std::to_string(code) + ")");
        check(program.errors() == c.errors,
              std::string(c.name) + ": standard error is \"" + oneLine(program.errors()) + "\"");
        // The runs share the same last line, which shows that a failed start also destroys its
        // window and unregisters its class.
        auto sequence = c.sequence;
        sequence.push_back("exit windows-left=0 class-registered=0");
        const auto lines = program.record();
        checkInOrder(lines, sequence, std::string(c.name) + ": released, no window or class left");
        check(count(lines, "registrar ") == 0 && count(lines, "frame ") == 0,
              std::string(c.name) + ": no plug-in registered, nothing drawn");
    }

    {
        Program program("engine not running", withSwitch(L"NORVO_TEST_ENGINE_NOT_RUNNING", L"1"));
        HWND window = program.waitShown();
        check(window != nullptr, "engine not running: the window still opens");
        std::string expected;
        // One line for each of the seven plug-ins. The whole text is compared, so an extra message
        // would fail as well.
        for (int i = 0; i < 7; ++i)
            expected += "Cannot get plugin registrar on an engine that isn't running; call Run first.\n";
        check(program.errors() == expected, "engine not running: one error line per plug-in");
        checkInOrder(program.record(),
                     {"plugin audio_player registrar=(none)", "plugin ffmpeg_wrapper registrar=(none)",
                      "plugin file_selector registrar=(none)", "plugin clipboard registrar=(none)",
                      "plugin share registrar=(none)", "plugin url_launcher registrar=(none)",
                      "plugin video_player registrar=(none)"},
                     "engine not running: every plug-in is called, in order, without a registrar");
        if (window)
            closeAndCheck(program, window, "engine not running");
    }
    {
        Program program("closed while starting", withSwitch(L"NORVO_TEST_ENGINE_CLOSE_EARLY", L"1"));
        const long code = program.waitExit();
        check(code == 0, "closed while starting: ends with 0 (" + std::to_string(code) + ")");
        // The close is posted before the first redraw is asked for but handled after it, because
        // posted messages wait until the program runs its message loop.
        checkInOrder(program.record(),
                     {"posted close to the program window", "force-redraw", "message 0x0010",
                      "controller-destroy", "exit windows-left=0 class-registered=0"},
                     "closed while starting: closes before the first frame, released, nothing left");
    }
    {
        Program program("closed before the first frame", withSwitch(L"NORVO_TEST_ENGINE_NO_FRAME", L"1"));
        // Not waitShown(): without a first frame this window stays hidden, and that wait would run
        // to its deadline.
        HWND window = program.findWindow();
        check(window != nullptr, "closed before the first frame: the window exists");
        if (window) {
            // Asking for the redraw is the last step before a frame. Looking at visibility only
            // after it makes "hidden" mean that no frame came, and not that the start was still
            // under way.
            const bool sawViewMade = waitUntil([&] { return count(program.record(), "force-redraw") == 1; }, 10000);
            check(sawViewMade && !IsWindowVisible(window),
                  "closed before the first frame: the window stays hidden without a frame");
            closeAndCheck(program, window, "closed before the first frame");
        }
    }
    {
        Program program("no non-client scaling", withSwitch(L"NORVO_TEST_HIDE_NC_SCALING", L"1"));
        HWND window = program.waitShown();
        check(window != nullptr && sameRect(windowRect(window), RECT{10, 10, 1290, 730}),
              "no non-client scaling: the window still opens in its place");
        // The function is looked up by name, so its absence must lead to no call, while the frame
        // keeps its normal place and size for 96 DPI.
        check(count(program.record(), "look-up EnableNonClientDpiScaling hidden") == 1 &&
                  count(program.record(), "enable-non-client-dpi-scaling") == 0,
              "no non-client scaling: looked up, missing, not called");
        if (window)
            closeAndCheck(program, window, "no non-client scaling");
    }
}

void console()
{
    // Without a console to attach to and with a debugger: a new console,
    // whose output the engine is told to follow.
    Launch debugged;
    // The engine switch makes the program end by itself. It has to, because the constructor stays
    // in the debug loop and nobody could close a window in the meantime.
    debugged.underDebugger = true;
    debugged.environment = {{L"NORVO_TEST_ENGINE_FAIL", L"controller"}};
    Program program("under a debugger", debugged);
    check(program.waitExit() == 1, "under a debugger: ends with 1");
    const auto lines = program.record();
    // The engine must be told about the new console before it is made, so that output from its
    // start goes there too.
    checkInOrder(lines, {"resync-output-streams", "engine-create"},
                 "under a debugger: a console is made and the engine re-synchronises first");
    check(program.errors().find("Failed to create view controller.") == std::string::npos,
          "under a debugger: the error line went to the new console, not the old stream");

    // Neither: no console, output stays where it was sent.
    Program second("without a debugger", withSwitch(L"NORVO_TEST_ENGINE_FAIL", L"controller"));
    check(second.waitExit() == 1, "without a debugger: ends with 1");
    check(count(second.record(), "resync-output-streams") == 0,
          "without a debugger: no console made");
    // The counterpart of the run above: the same failure, but the line must now be in the file
    // that the driver passed as standard error.
    check(second.errors() == "Failed to create view controller.\n",
          "without a debugger: the error line goes to the inherited standard error");
}

std::wstring versionText(const std::vector<BYTE>& block, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    // Strings are stored under a language and code page, and this path names one such pair, so a
    // string filed under another one reads as "(none)".
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || !value)
        return L"(none)";
    // The value points into the block, so it is copied and stays valid after the block has gone.
    return static_cast<const wchar_t*>(value);
}

void resources()
{
    const std::wstring program = driverFolder() + L"\\norvo_palen_files.exe";
    DWORD ignored = 0;
    // The size is 0 when the program has no version block, which leaves the vector empty and fails
    // the check below without reading anything.
    std::vector<BYTE> block(GetFileVersionInfoSizeW(program.c_str(), &ignored));
    check(!block.empty() && GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(block.size()),
                                                block.data()),
          "version: the program has a version block");
    if (!block.empty()) {
        const std::pair<const wchar_t*, const wchar_t*> strings[] = {
            {L"ProductName", L"Norvo Palen Files"},
            {L"FileDescription", L"Norvo Palen Files"},
            {L"InternalName", L"norvo_palen_files"},
            {L"OriginalFilename", L"norvo_palen_files.exe"},
            {L"ProductVersion", L"0.1.0+10"},
            {L"FileVersion", L"0.1.0+10"},
        };
        for (const auto& [name, expected] : strings) {
            const std::wstring value = versionText(block, name);
            check(value == expected, "version: " + utf8(name) + " is \"" + utf8(value) + "\"");
        }
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
        // Each half holds two 16-bit numbers, the first in the high word. MAKELONG takes the low
        // word first, so (1, 0) is 0.1 and (10, 0) is 0.10, together 0.1.0.10.
        check(fixed && fixed->dwFileVersionMS == MAKELONG(1, 0) && fixed->dwFileVersionLS == MAKELONG(10, 0),
              "version: file version 0.1.0.10");
    }

    // Loaded as data, the program's code does not run and its libraries are not needed; reading
    // the resources takes no more than this.
    HMODULE image = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    check(image != nullptr, "resources: the program can be read");
    if (!image)
        return;
    check(FindResourceW(image, MAKEINTRESOURCEW(101), RT_GROUP_ICON) != nullptr, "resources: icon group 101");
    HRSRC manifest = FindResourceW(image, MAKEINTRESOURCEW(1), RT_MANIFEST);
    std::string text;
    if (manifest) {
        const auto* data = static_cast<const char*>(LockResource(LoadResource(image, manifest)));
        // A resource has no terminator, so its size must come from the system.
        text.assign(data, SizeofResource(image, manifest));
    }
    check(text.find("<requestedExecutionLevel level=\"asInvoker\"") != std::string::npos,
          "manifest: runs as the invoking user");
    check(text.find(">PerMonitorV2</dpiAwareness>") != std::string::npos,
          "manifest: per-monitor (version 2) DPI awareness");
    check(text.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos,
          "manifest: Windows 10 and later");
    FreeLibrary(image);

    // Only system DLLs besides the embedding library and the plug-ins: the
    // compiler's runtime is inside the program.
    HMODULE loaded = LoadLibraryExW(program.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    std::vector<std::string> imports;
    if (loaded) {
        auto* base = reinterpret_cast<BYTE*>(loaded);
        auto* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const auto& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        // The import table has no count; it ends with an entry whose name is 0. A program without
        // such a table has address 0, which is tested first so that nothing is read at the base
        // itself.
        for (auto* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
             dir.VirtualAddress && entry->Name; ++entry) {
            std::string name = reinterpret_cast<const char*>(base + entry->Name);
            // DLL names ignore case on Windows, so they are lowered before they are compared with
            // the lower-case names below.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            imports.push_back(name);
        }
        FreeLibrary(loaded);
    }
    std::string list;
    // An empty list means that the program could not be read, so it counts as a failure and not as
    // "none found".
    bool onlyExpected = !imports.empty();
    for (const auto& name : imports) {
        list += name + " ";
        if (name.find("libstdc++") != std::string::npos || name.find("libgcc") != std::string::npos ||
            name.find("libwinpthread") != std::string::npos)
            onlyExpected = false;
    }
    check(onlyExpected, "imports: no compiler runtime DLLs (" + list + ")");
    check(std::find(imports.begin(), imports.end(), "norvo_embedding.dll") != imports.end() &&
              std::count_if(imports.begin(), imports.end(), [](const std::string& n) {
                  // "_plugin.dll" has 11 characters. A name must be longer, so the subtraction
                  // can't go below zero and something has to stand before the ending.
                  return n.size() > 11 && n.compare(n.size() - 11, 11, "_plugin.dll") == 0;
              }) == 7,
          "imports: the embedding library and the seven plug-ins are linked by import");
}

} // namespace

// Runs the one group named on the command line, so each group gets a fresh driver process and its
// own count of failures. It ends with 2 for a wrong call, which sets that apart from the 1 for
// failed checks.
int wmain(int argc, wchar_t** argv)
{
    const std::pair<const wchar_t*, void (*)()> groups[] = {
        {L"Start96Dpi", start96Dpi}, {L"Start144Dpi", start144Dpi},
        {L"Arguments", arguments},   {L"Messages", messages},
        {L"TitleBarTheme", titleBarTheme}, {L"Failures", failures},
        {L"Console", console},       {L"Resources", resources},
        {L"WarmUp", [] {
             // Starts the program and closes it again with no check of its look or record, just
             // that it ends with 0.
             Program program("warm-up");
             HWND window = program.waitShown();
             if (window)
                 PostMessageW(window, WM_CLOSE, 0, 0);
             check(program.waitExit() == 0, "warm-up: the program ran and ended");
         }},
    };
    if (argc != 2) {
        std::fprintf(stderr, "usage: win32_host_driver <group>\n");
        return 2;
    }
    for (const auto& [name, run] : groups) {
        if (std::wcscmp(argv[1], name) == 0) {
            // Each group starts from 96 DPI, whatever an earlier run left in the settings; the
            // expected frames outside the 144 DPI group depend on it.
            setMonitorDpi(96);
            run();
            std::printf("%s: %d failed\n", utf8(name).c_str(), s_failures);
            return s_failures == 0 ? 0 : 1;
        }
    }
    std::fprintf(stderr, "unknown group\n");
    return 2;
}
