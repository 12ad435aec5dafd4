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
    const int height = format.frameHeight();
    for (int plane = 0; plane < frame.planeCount(); ++plane) {
        // Every plane after the first is subsampled vertically in the 4:2:0 formats used here.
        const int rows = plane == 0 ? height : (height + 1) / 2;
        for (int row = 0; row < rows; ++row) {
            uchar* line = frame.bits(plane) + qsizetype(row) * frame.bytesPerLine(plane);
            for (int x = 0; x < frame.bytesPerLine(plane); ++x)
                line[x] = uchar(x * (7 + 4 * plane) + row * (13 - 5 * plane) + 61 * plane + seed);
        }
    }
    frame.unmap();
    return frame;
}

QVideoFrameFormat formatOf(QSize size, QVideoFrameFormat::PixelFormat pixels,
                           QVideoFrameFormat::ColorSpace space = QVideoFrameFormat::ColorSpace_BT709,
                           QVideoFrameFormat::ColorRange range = QVideoFrameFormat::ColorRange_Video)
{
    QVideoFrameFormat format(size, pixels);
    format.setColorSpace(space);
    format.setColorRange(range);
    return format;
}

TEST(VideoFramePictureTest, IsThePictureQtMakesOfTheFrame)
{
    struct Case
    {
        const char* name;
        QVideoFrameFormat format;
        QVideoFrame::RotationAngle turn = QVideoFrame::Rotation0;
        bool mirrored = false;
    };
    using F = QVideoFrameFormat;
    const Case cases[] = {
        {"small", formatOf({64, 48}, F::Format_YUV420P)},
        {"odd sizes", formatOf({33, 17}, F::Format_YUV420P)},
        {"full HD", formatOf({1920, 1080}, F::Format_YUV420P)},
        {"BT.601", formatOf({64, 48}, F::Format_YUV420P, F::ColorSpace_BT601)},
        {"colour space not said", formatOf({64, 48}, F::Format_YUV420P, F::ColorSpace_Undefined,
                                           F::ColorRange_Unknown)},
        {"full range", formatOf({64, 48}, F::Format_YUV420P, F::ColorSpace_BT709, F::ColorRange_Full)},
        {"turned", formatOf({64, 48}, F::Format_YUV420P), QVideoFrame::Rotation90},
        {"mirrored", formatOf({64, 48}, F::Format_YUV420P), QVideoFrame::Rotation0, true},
        {"NV12", formatOf({64, 48}, F::Format_NV12)},
        {"YV12", formatOf({64, 48}, F::Format_YV12)},
    };
    for (const Case& kind : cases) {
        SCOPED_TRACE(kind.name);
        QVideoFrame frame = patternFrame(kind.format);
        frame.setRotationAngle(kind.turn);
        frame.setMirrored(kind.mirrored);
        const QImage expected = frame.toImage();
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
    const QVideoFrame second = patternFrame(format, 100);

    QImage picture = framePicture(first);
    const uchar* memory = picture.constBits();
    const qint64 key = picture.cacheKey();
    picture = framePicture(second, std::move(picture));
    EXPECT_EQ(picture.constBits(), memory);
    // Painters tell a new frame by the key.
    EXPECT_NE(picture.cacheKey(), key);
    EXPECT_TRUE(picture == second.toImage());

    const QImage held = picture;
    const QImage next = framePicture(first, picture);
    EXPECT_NE(next.constBits(), held.constBits());
    EXPECT_TRUE(held == second.toImage());
    EXPECT_TRUE(next == first.toImage());

    // A picture of another size is not reused.
    const QVideoFrame small = patternFrame(formatOf({64, 48}, QVideoFrameFormat::Format_YUV420P));
    QImage big = framePicture(first);
    const QImage smallPicture = framePicture(small, std::move(big));
    EXPECT_EQ(smallPicture.size(), QSize(64, 48));
    EXPECT_TRUE(smallPicture == small.toImage());

    EXPECT_TRUE(framePicture(QVideoFrame()).isNull());
}

} // namespace
} // namespace norvo::plugins
