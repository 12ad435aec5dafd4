/*
 * Pins down the TGA bytes made from RGBA pixels: an 18-byte header, then four bytes per pixel in
 * the order blue, green, red, alpha. Expected bytes are written out by hand, and the transparent
 * variant is compared with the general writer, so it relies on the other tests for its layout.
 */
#include <QByteArray>
#include <QSize>

#include <gtest/gtest.h>

#include "norvo_media/services/tga.h"

namespace norvo {
namespace {

// Takes ints so that values above 127 can be listed without a cast; each becomes one byte.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

TEST(TgaTest, OnePixelIsTwentyTwoBytes)
{
    const QByteArray tga = tgaFromRgba(bytes({10, 20, 30, 40}), 1, 1);
    EXPECT_EQ(tga,
              bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 0x28, 30, 20, 10, 40}));
}

TEST(TgaTest, SizesAreLittleEndianLowSixteenBits)
{
    // 1920 is 0x0780, stored as 80 07. 65539 is 0x10003, of which only 3, 0 fits the field, though
    // the pixel data keeps its full length.
    struct Case
    {
        int width;
        int height;
        QByteArray sizeBytes;
    } cases[] = {
        {1920, 1, bytes({0x80, 0x07, 1, 0})},
        {1, 1080, bytes({1, 0, 0x38, 0x04})},
        {256, 255, bytes({0, 1, 255, 0})},
        {65536 + 3, 1, bytes({3, 0, 1, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        const QByteArray rgba(4 * c.width * c.height, '\x7f');
        const QByteArray tga = tgaFromRgba(rgba, c.width, c.height);
        EXPECT_EQ(tga.size(), 18 + rgba.size());
        EXPECT_EQ(tga.mid(12, 4), c.sizeBytes);
        EXPECT_EQ(tga.mid(0, 12), bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        EXPECT_EQ(tga.mid(16, 2), bytes({32, 0x28}));
    }
}

TEST(TgaTest, PixelsKeepTheirOrderWithRedAndBlueSwapped)
{
    // 2 × 2, rows from the top: every byte different, so a moved byte shows.
    const QByteArray rgba = bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255});
    const QByteArray tga = tgaFromRgba(rgba, 2, 2);
    EXPECT_EQ(tga.mid(18), bytes({3, 2, 1, 4, 7, 6, 5, 8, 11, 10, 9, 12, 15, 14, 13, 255}));
}

TEST(TgaTest, ATransparentPictureIsTheSameFileAsZeroPixels)
{
    // The height of 0 leaves a file of just the header.
    for (const QSize size : {QSize(1, 1), QSize(1920, 384), QSize(3, 0)}) {
        SCOPED_TRACE(size.width());
        const QByteArray zeros(4 * size.width() * size.height(), '\0');
        EXPECT_EQ(tgaTransparent(size.width(), size.height()),
                  tgaFromRgba(zeros, size.width(), size.height()));
    }
}

} // namespace
} // namespace norvo
