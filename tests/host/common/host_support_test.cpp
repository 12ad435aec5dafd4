/*
 * Checks the helpers that the host applies before it makes a window: turning argv into the
 * engine's argument list and scaling a frame by the monitor's factor. The argument tests go
 * through isValidUtf8 as well, since its verdict decides whether a text is kept or emptied.
 */
#include <gtest/gtest.h>

#include "host/common/host_support.h"

using namespace norvo::host;

namespace {

TEST(EntrypointArguments, DropsTheProgramAndKeepsTheRestInOrder)
{
    const char* argv[] = {"/opt/norvo/norvo_palen_files", "a", "h\xc3\xa9llo", "\xe6\x97\xa5\xe6\x9c\xac", ""};
    EXPECT_EQ(entrypointArguments(5, argv),
              (std::vector<std::string>{"a", "h\xc3\xa9llo", "\xe6\x97\xa5\xe6\x9c\xac", ""}));
    // A count of 1 is the program's name alone, and with a count of 0 argv may be null.
    EXPECT_TRUE(entrypointArguments(1, argv).empty());
    EXPECT_TRUE(entrypointArguments(0, nullptr).empty());
}

TEST(EntrypointArguments, AnArgumentThatIsNotUtf8BecomesEmpty)
{
    struct Case
    {
        const char* bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain", true},
        {"caf\xc3\xa9", true},
        {"\xf0\x9f\x98\x80", true},      // an emoji, four bytes
        {"caf\xe9", false},              // Latin-1
        {"\xc3", false},                 // cut short
        {"\xc0\xaf", false},             // overlong "/"
        {"\xed\xa0\x80", false},         // a lone surrogate
        {"\xf4\x90\x80\x80", false},     // past U+10FFFF
        {"\x80", false},                 // a continuation byte alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(isValidUtf8(c.bytes), c.valid);
        const char* argv[] = {"prog", c.bytes, "next"};
        const auto args = entrypointArguments(3, argv);
        // The rejected argument keeps its place, so "next" stays at index 1.
        ASSERT_EQ(args.size(), 2u);
        EXPECT_EQ(args[0], c.valid ? std::string(c.bytes) : std::string());
        EXPECT_EQ(args[1], "next");
    }
}

TEST(ScaledFrame, MultipliesAndTruncates)
{
    struct Case
    {
        double scale;
        Frame frame;
    };
    const Case cases[] = {
        {1.0, {10, 10, 1280, 720}},
        {1.5, {15, 15, 1920, 1080}},   // 144 DPI
        {1.25, {12, 12, 1600, 900}},   // 120 DPI: 12.5 truncates to 12
        {2.0, {20, 20, 2560, 1440}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        // These factors are exact in binary, so the products carry no rounding error: 10 * 1.5 is
        // 15 and 1280 * 1.25 is 1600.
        const Frame f = scaledFrame(10, 10, 1280, 720, c.scale);
        EXPECT_EQ(f.x, c.frame.x);
        EXPECT_EQ(f.y, c.frame.y);
        EXPECT_EQ(f.width, c.frame.width);
        EXPECT_EQ(f.height, c.frame.height);
    }
}

} // namespace
