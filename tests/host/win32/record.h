#pragma once
// One line per event, appended by the test engine and the test plug-ins to
// the file named by NORVO_TEST_RECORD and read back by the driver. Each line
// is written whole and flushed, so a crash loses nothing already said.

#include <cstdarg>
#include <cstdio>
#include <string>

#include <windows.h>

namespace norvo::wintest {

inline std::string environment(const char* name)
{
    char value[1024];
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof(value));
    return length > 0 && length < sizeof(value) ? std::string(value, length) : std::string();
}

inline void recordLine(const std::string& line)
{
    const std::string path = environment("NORVO_TEST_RECORD");
    if (path.empty())
        return;
    if (FILE* file = std::fopen(path.c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fclose(file);
    }
}

inline void record(const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    recordLine(line);
}

// Bytes as hexadecimal, so that any argument survives one line of text.
inline std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

} // namespace norvo::wintest
