/*
 * Helpers without any toolkit dependency that turn what the system hands the program, its
 * arguments and a monitor scale, into values the application code and the window can use.
 */
#include "host/common/host_support.h"

namespace norvo::host {

bool isValidUtf8(const std::string& text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int extra = 0;
        unsigned int cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence's last byte sits at i + extra, so one cut off by the end of the text fails
        // here: E2 82 alone gives 0 + 2 >= 2.
        if (i + static_cast<size_t>(extra) >= n)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const unsigned int minimum[] = {0, 0x80, 0x800, 0x10000};
        // C0 AF decodes to 0x2F, which fits in one byte and lies below the two-byte minimum of
        // 0x80, so it is refused.
        if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::vector<std::string> entrypointArguments(int argc, const char* const* argv)
{
    std::vector<std::string> result;
    if (argc <= 1 || !argv)
        return result;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        // A bad or null argument still takes its place, so the ones after it keep their positions.
        result.push_back(isValidUtf8(arg) ? arg : std::string());
    }
    return result;
}

Frame scaledFrame(int x, int y, int width, int height, double scale)
{
    // The casts cut toward zero: at scale 1.25 an origin of 10 becomes 12, and -10 becomes -12.
    return Frame{static_cast<int>(x * scale), static_cast<int>(y * scale),
                 static_cast<int>(width * scale), static_cast<int>(height * scale)};
}

} // namespace norvo::host
