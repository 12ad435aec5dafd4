/*
 * Checks framePicture, which turns a video frame into a QImage, in three ways: against colours
 * worked out in floating point, against the picture Qt itself makes, and for when it may reuse the
 * memory of an earlier picture. formatOf and patternFrame make the input frames, and
 * standardColour gives the expected colour of one pixel. The first test allows a difference of one
 * per channel, while the other two ask for exact equality.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QImage>
#include <QVideoFrame>
#include <QVideoFrameFormat>

#include <gtest/gtest.h>

#include "frame_picture.h"

namespace norvo::plugins {
namespace {

// A frame of `format` whose bytes run through every value in different
// directions on each plane, so that a swapped plane, a wrong stride or a
// wrong matrix shows in the pixels.
QVideoFrame patternFrame(QVideoFrameFormat format, int seed = 0)
{
    QVideoFrame frame(format);
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    // Rounding the halved height up keeps the last chroma row of an odd picture: a height of 17
    // gives 9 rows.
    const int height = format.frameHeight();
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        // Every plane after the first is subsampled vertically in the 4:2:0 formats used here.
        const int rows = plane == 0 ? height : (height + 1) / 2;
        for (int row = 0; row < rows; ++row) {
            uchar* line = frame.bits(plane) + qsizetype(row) * frame.bytesPerLine(plane);
            // The loop covers the whole stride, padding included. Values wrap at 256: on plane 1,
            // x = 2 and row = 3 with seed 0 give 2 * 11 + 3 * 8 + 61 = 107. The steps along a row
            // (7, 11, 15) are odd, so 256 bytes in a row hold 256 different values.
            for (int x = 0; x < frame.bytesPerLine(plane); ++x)
                line[x] = uchar(x * (7 + 4 * plane) + row * (13 - 5 * plane) + 61 * plane + seed);
        }
    }
    // A write mapping is exclusive, so it has to end before the frame can be mapped for reading.
    frame.unmap();
    return frame;
}

// The defaults name BT.709 and video range, so a case spells out only what differs from them.
QVideoFrameFormat formatOf(QSize size, QVideoFrameFormat::PixelFormat pixels,
                           QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_BT709,
                           QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Video)
{
    QVideoFrameFormat format(size, pixels);
    format.setColorSpace(space);
    format.setColorRange(range);
    return format;
}

// The colour of Y, Cb, Cr by the standard's own equations, in floating point:
// BT.601 or BT.709 by their luma weights, limited range stretched to full.
QRgb standardColour(int y, int u, int v, double kr, double kb, bool full)
{
    const double kg = 1 - kr - kb;
    // Limited luma runs from 16 to 235 and chroma spans 224 steps around 128. So y = 235 gives 219
    // * 255 / 219 = 255, and u = 240 gives 112 * 255 / 224 = 127.5.
    const double luma = full ? y : (y - 16) * 255.0 / 219;
    const double cb = full ? u - 128 : (u - 128) * 255.0 / 224;
    const double cr = full ? v - 128 : (v - 128) * 255.0 / 224;
    // The pattern also holds values outside the limited range, such as y = 255, which stretches to
    // about 278; clamping brings it back to 255 before rounding.
    const auto channel = [](double value) { return int(std::lround(std::clamp(value, 0.0, 255.0))); };
    return qRgb(channel(luma + 2 * (1 - kr) * cr),
                channel(luma - 2 * kb * (1 - kb) / kg * cb - 2 * kr * (1 - kr) / kg * cr),
                channel(luma + 2 * (1 - kb) * cb));
}

TEST(VideoFramePictureTest, PlainFramesHaveTheColoursOfTheirOwnColourSpace)
{
    // A frame that does not name its colour space is taken as BT.709 when
    // it is HD and as BT.601 otherwise, as Qt's video widgets take it.
    struct Case
    {
        const char* name;
        QVideoFrameFormat format;
        double kr;
        double kb;
        bool full;
    };
    using F = QVideoFrameFormat;
    constexpr double k601r = 0.299, k601b = 0.114, k709r = 0.2126, k709b = 0.0722;
    // The last two cases leave the range unsaid as well, and that is expected to count as limited.
    // They differ in size alone: 720 x 576 takes the BT.601 weights, 1920 x 1080 those of BT.709.
    const Case cases[] = {
        {"BT.709", formatOf({64, 48}, F::Format_YUV420P), k709r, k709b, false},
        {"BT.709 full range", formatOf({64, 48}, F::Format_YUV420P, F::ColorSpace_BT709, F::ColorRange_Full),
         k709r, k709b, true},
        {"BT.601", formatOf({64, 48}, F::Format_YUV420P, F::ColorSpace_BT601), k601r, k601b, false},
        {"BT.601 full range", formatOf({64, 48}, F::Format_YUV420P, F::ColorSpace_BT601, F::ColorRange_Full),
         k601r, k601b, true},
        {"not said, SD", formatOf({720, 576}, F::Format_YUV420P, F::ColorSpace_Undefined, F::ColorRange_Unknown),
         k601r, k601b, false},
        {"not said, full HD", formatOf({1920, 1080}, F::Format_YUV420P, F::ColorSpace_Undefined,
                                        F::ColorRange_Unknown),
         k709r, k709b, false},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        const QVideoFrame frame = patternFrame(kind.format);
        const QImage picture = framePicture(frame);
        // Fatal on a mismatch, because the loops below take their bounds from the picture and use
        // them to index the frame's planes.
        ASSERT_EQ(picture.size(), kind.format.frameSize());
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        // Mapping needs a non-const frame; the copy refers to the same video data.
        QVideoFrame mapped = frame;
        ASSERT_TRUE(mapped.map(QVideoFrame::ReadOnly));
        int worst = 0;
        for (int row = 0; row < picture.height(); ++row) {
            for (int x = 0; x < picture.width(); ++x) {
                // Each chroma sample serves a block of 2 x 2 pixels without blending: the pixel at
                // x = 5, row = 3 reads the sample at x = 2, row = 1.
                const QRgb want = standardColour(
                    mapped.bits(0)[row * mapped.bytesPerLine(0) + x],
                    mapped.bits(1)[row / 2 * mapped.bytesPerLine(1) + x / 2],
                    mapped.bits(2)[row / 2 * mapped.bytesPerLine(2) + x / 2], kind.kr, kind.kb, kind.full);
                const QRgb got = picture.pixel(x, row);
                worst = std::max({worst, std::abs(qRed(got) - qRed(want)), std::abs(qGreen(got) - qGreen(want)),
                                  std::abs(qBlue(got) - qBlue(want))});
            }
        }
        mapped.unmap();
        // Fixed-point arithmetic may round a channel the other way.
        EXPECT_LE(worst, 1);
    }
}

TEST(VideoFramePictureTest, OtherFramesAreThePictureQtMakesOfThem)
{
    struct Case
    {
        const char* name;
        QVideoFrameFormat format;
        QVideoFrame::RotationAngle turn = QVideoFrame::Rotation0;
        bool mirrored = false;
    };
    using F = QVideoFrameFormat;
    // The 33 x 17 case has chroma planes of 17 x 9, so a size halved downwards would lose the last
    // column and row.
    const Case cases[] = {
        {"odd sizes", formatOf({33, 17}, F::Format_YUV420P)},
        {"turned", formatOf({64, 48}, F::Format_YUV420P), QVideoFrame::Rotation90},
        {"mirrored", formatOf({64, 48}, F::Format_YUV420P), QVideoFrame::Rotation0, true},
        {"BT.2020", formatOf({64, 48}, F::Format_YUV420P, F::ColorSpace_BT2020)},
        {"NV12", formatOf({64, 48}, F::Format_NV12)},
        {"YV12", formatOf({64, 48}, F::Format_YV12)},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        QVideoFrame frame = patternFrame(kind.format);
        // Turn and mirroring are properties of the frame and leave its bytes as they are, so the
        // picture has to apply them.
        frame.setRotationAngle(kind.turn);
        frame.setMirrored(kind.mirrored);
        const QImage expected = frame.toImage();
        // Two null pictures would compare equal, so a failed conversion by Qt must stop the test
        // here.
        ASSERT_FALSE(expected.isNull());
        const QImage picture = framePicture(frame);
        EXPECT_EQ(picture.format(), expected.format());
        EXPECT_EQ(picture.size(), expected.size());
        EXPECT_TRUE(picture == expected);
    }
}

TEST(VideoFramePictureTest, WritesOverThePreviousPictureOnlyWhenNobodyHoldsIt)
{
    const QVideoFrameFormat format = formatOf({1920, 1080}, QVideoFrameFormat::Format_YUV420P);
    const QVideoFrame first = patternFrame(format, 0);
    // Seed 100 shifts each byte by 100, wrapping at 256, so the two frames differ and a stale
    // picture would be noticed.
    const QVideoFrame second = patternFrame(format, 100);

    // Compared with a picture made afresh.
    QImage picture = framePicture(first);
    // constBits gives the address without detaching, which bits could do and so change what is
    // being compared.
    const uchar* memory = picture.constBits();
    const qint64 key = picture.cacheKey();
    // Moving the picture in leaves no other holder of its pixels, which is what allows them to be
    // overwritten; the unchanged address proves it happened.
    picture = framePicture(second, std::move(picture));
    EXPECT_EQ(picture.constBits(), memory);
    // Painters tell a new frame by the key.
    EXPECT_NE(picture.cacheKey(), key);
    EXPECT_TRUE(picture == framePicture(second));

    const QImage held = picture;
    // Here held and picture share the same pixels, so writing over them would change held; the new
    // picture must get memory of its own.
    const QImage next = framePicture(first, picture);
    EXPECT_NE(next.constBits(), held.constBits());
    EXPECT_TRUE(held == framePicture(second));
    EXPECT_TRUE(next == framePicture(first));

    // A picture of another size is not reused.
    const QVideoFrame small = patternFrame(formatOf({64, 48}, QVideoFrameFormat::Format_YUV420P));
    QImage big = framePicture(first);
    const QImage smallPicture = framePicture(small, std::move(big));
    EXPECT_EQ(smallPicture.size(), QSize(64, 48));
    EXPECT_TRUE(smallPicture == framePicture(small));

    // A default-made frame has no content, and the result is a null picture.
    EXPECT_TRUE(framePicture(QVideoFrame()).isNull());
}

} // namespace
} // namespace norvo::plugins
