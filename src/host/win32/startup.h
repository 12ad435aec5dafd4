#pragma once

#include <string>
#include <vector>

namespace norvo::host {

// Longest argument passed on, in UTF-16 units: the longest command line
// Windows accepts, so nothing real is cut.
inline constexpr std::size_t kMaxArgumentLength = 32767;

// Gives a program started outside a console one when a debugger watches it,
// so that its output is seen; started from a console, it writes there.
void attachConsole();

// The process's arguments without the program's path, as UTF-8; empty when
// the command line cannot be split.
std::vector<std::string> commandLineArguments();

// At most kMaxArgumentLength units of `text` as UTF-8; an empty string when
// they are not valid UTF-16 (a lone surrogate).
std::string utf8FromUtf16(const wchar_t* text);

} // namespace norvo::host
