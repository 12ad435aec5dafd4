#pragma once

#include <string>
#include <vector>

namespace norvo::host {

// The program's arguments for the application code: without the program's
// own path, in order, as UTF-8. An argument that is not valid UTF-8 becomes
// an empty string rather than a mangled one.
std::vector<std::string> entrypointArguments(int argc, const char* const* argv);

bool isValidUtf8(const std::string& text);

struct Frame
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The window's frame for a monitor whose scale is `scale` (1.0 at 96 DPI):
// origin and size multiplied by the scale, each truncated to a whole number.
Frame scaledFrame(int x, int y, int width, int height, double scale);

} // namespace norvo::host
