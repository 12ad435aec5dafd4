/*
 * Sets up what the process needs before the engine starts: standard streams that lead to a
 * console, and the command line as UTF-8 strings. The arguments go through utf8FromUtf16 one at a
 * time, so one that cannot be converted becomes an empty string and the others keep their
 * positions.
 */
#include "host/win32/startup.h"

#include <cstdio>
#include <iostream>

#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include "host/win32/embedding_win32.h"

namespace norvo::host {

namespace {

void createAndAttachConsole()
{
    if (!AllocConsole())
        return;
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    // std::cout and friends keep the handles they started with otherwise.
    std::ios::sync_with_stdio();
    NorvoDesktopResyncOutputStreams();
}

} // namespace

void attachConsole()
{
    // The debugger is asked about only when the parent's console could not be attached, so a run
    // from a terminal opens no second console.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        createAndAttachConsole();
}

std::vector<std::string> commandLineArguments()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> result;
    for (int i = 1; i < count; ++i)
        result.push_back(utf8FromUtf16(arguments[i]));
    // CommandLineToArgvW returns one block for the array and its strings, so a single call
    // releases it all.
    LocalFree(arguments);
    return result;
}

std::string utf8FromUtf16(const wchar_t* text)
{
    if (!text)
        return {};
    std::size_t units = 0;
    while (units < kMaxArgumentLength && text[units] != L'\0')
        ++units;
    const int length = static_cast<int>(units);
    if (length == 0)
        return {};
    // The first call only measures. The length is passed explicitly, so neither the size nor the
    // result counts a terminating null.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0,
                                         nullptr, nullptr);
    if (size == 0)
        return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, result.data(), size,
                        nullptr, nullptr);
    return result;
}

} // namespace norvo::host
