#include <chrono>
#include <cmath>

#include <QImage>

#include <gtest/gtest.h>

#include "norvo_media/services/camera_media_io.h"
#include "norvo_media/services/caption_picture.h"
#include "platform/failing_writes.h"
#include "support/run_sync.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

const QString kEllipsis = QStringLiteral("\u2026");

// Reads back the TGA files the writer makes (32 bits, top-left origin), so
// the tests look at the picture rather than at the writer's code.
QImage decoded(const QByteArray& tga)
{
    if (tga.size() < 18 || tga[2] != 2 || tga[16] != 32 || tga[17] != 0x28)
        return {};
    const int width = uchar(tga[12]) | uchar(tga[13]) << 8;
    const int height = uchar(tga[14]) | uchar(tga[15]) << 8;
    if (tga.size() != 18 + 4 * width * height)
        return {};
    QImage image(width, height, QImage::Format_ARGB32);
    const auto* pixel = reinterpret_cast<const uchar*>(tga.constData() + 18);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x, pixel += 4)
            image.setPixel(x, y, qRgba(pixel[2], pixel[1], pixel[0], pixel[3]));
    }
    return image;
}

// The first and last rows and columns with anything drawn.
struct Drawn
{
    int top = -1;
    int bottom = -1;
    int left = -1;
    int right = -1;
};

Drawn drawnArea(const QImage& image)
{
    Drawn area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0)
                continue;
            if (area.top < 0)
                area.top = y;
            area.bottom = y;
            area.left = area.left < 0 ? x : std::min(area.left, x);
            area.right = std::max(area.right, x);
        }
    }
    return area;
}

TEST(CaptionPictureTest, StripGeometry)
{
    struct Case
    {
        int width;
        int height;
        int stripHeight;
        int stripTop;
    } cases[] = {
        {1920, 1080, 384, 696},  // s = 60: ceil(297 + 86.4)
        {1080, 1920, 451, 1469}, // s = 60: ceil(297 + 153.6)
        {1280, 720, 256, 464},   // s = 40: ceil(198 + 57.6)
        {160, 90, 32, 58},       // s = 5: ceil(24.75 + 7.2)
        {1, 1, 1, 0},            // ceil(0.275 + 0.08)
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(captionStripHeight(c.width, c.height), c.stripHeight);
        EXPECT_EQ(captionStripTop(c.width, c.height), c.stripTop);
    }
}

TEST(CaptionPictureTest, BlankTextGivesAFullyTransparentStrip)
{
    for (const QString& blank : {QString(), QStringLiteral("   \t\n ")}) {
        const QByteArray tga = test::runSync(captionPicture(blank, 160, 90), 10s);
        ASSERT_EQ(tga.size(), 18 + 4 * 160 * 32);
        const QImage strip = decoded(tga);
        ASSERT_EQ(strip.size(), QSize(160, 32));
        EXPECT_EQ(drawnArea(strip).top, -1);
    }
}

TEST(CaptionPictureTest, ACaptionIsABoxCentredAboveTheBottomMargin)
{
    const int width = 1280;
    const int height = 720;
    const QImage strip =
        decoded(test::runSync(captionPicture(QStringLiteral("Hello there"), width, height), 10s));
    ASSERT_EQ(strip.size(), QSize(width, 256));

    // s = 40, p = 18: one line is 50 high, the box 86; its bottom edge stands
    // 0.08 × 720 = 57.6 pixels above the bottom of the strip.
    const Drawn box = drawnArea(strip);
    EXPECT_NEAR(box.bottom, 256 - 57.6, 1.0);
    EXPECT_NEAR(box.top, 256 - 57.6 - 86, 1.0);
    EXPECT_NEAR((box.left + box.right) / 2.0, width / 2.0, 1.0);
    EXPECT_LT(box.right - box.left, 0.86 * width);

    // Inside the padding the box is black at 60 %, straight alpha.
    const QRgb corner = strip.pixel(box.left + 9, (box.top + box.bottom) / 2);
    EXPECT_NEAR(qAlpha(corner), 153, 2);
    EXPECT_EQ(qRed(corner) + qGreen(corner) + qBlue(corner), 0);

    // The text is white and solid somewhere inside the box's padding.
    int white = 0;
    for (int y = box.top + 18; y <= box.bottom - 18; ++y) {
        for (int x = box.left + 18; x <= box.right - 18; ++x) {
            const QRgb pixel = strip.pixel(x, y);
            if (qAlpha(pixel) == 255 && qRed(pixel) > 240 && qGreen(pixel) > 240 &&
                qBlue(pixel) > 240)
                ++white;
        }
    }
    EXPECT_GT(white, 200);
    // Nothing is drawn outside the box.
    EXPECT_EQ(qAlpha(strip.pixel(box.left - 1, (box.top + box.bottom) / 2)), 0);
}

TEST(CaptionPictureTest, FourLongLinesAreCutToThreeEndingInAnEllipsis)
{
    const QString line =
        QStringLiteral("This sentence is long enough to fill one line of the caption.");
    const QString text =
        line + QLatin1Char(' ') + line + QLatin1Char(' ') + line + QLatin1Char(' ') + line;
    const QStringList lines = captionLines(text, 1280, 720);
    ASSERT_EQ(lines.size(), 3);
    for (const QString& wrapped : {lines[0], lines[1]}) {
        EXPECT_FALSE(wrapped.endsWith(kEllipsis));
        // The space it wrapped at would push it off the centre.
        EXPECT_FALSE(wrapped.back().isSpace()) << wrapped.toStdString();
    }
    EXPECT_TRUE(lines[2].endsWith(kEllipsis));
    // The lines hold the text in order, the cut one as much as fits.
    const QString shown = lines.join(QLatin1Char(' ')).chopped(1).simplified();
    EXPECT_TRUE(text.simplified().startsWith(shown)) << shown.toStdString();
    EXPECT_GT(shown.size(), line.size());

    // Three lines make the box 3 × 50 + 2 × 18 high.
    const Drawn box = drawnArea(decoded(captionPictureNow(text, 1280, 720)));
    EXPECT_NEAR(box.bottom - box.top + 1, 186, 1.5);
}

TEST(CaptionPictureTest, LinesUpToThreeAreKeptWhole)
{
    struct Case
    {
        QString text;
        QStringList lines;
    } cases[] = {
        {QStringLiteral("Hello there"), {QStringLiteral("Hello there")}},
        {QStringLiteral("one\ntwo"), {QStringLiteral("one"), QStringLiteral("two")}},
        {QStringLiteral("one\ntwo\nthree"),
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}},
        // A fourth short line still ends the third in an ellipsis.
        {QStringLiteral("one\ntwo\nthree\nfour"),
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three") + kEllipsis}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(captionLines(c.text, 1280, 720), c.lines);
    }
}

TEST(CaptionPictureTest, AWordWiderThanTheLineIsBrokenInside)
{
    const QString word(60, QLatin1Char('W'));
    const QStringList lines = captionLines(word, 640, 360);
    ASSERT_GE(lines.size(), 2);
    if (!lines.last().endsWith(kEllipsis))
        EXPECT_EQ(lines.join(QString()), word);
    for (const QString& line : lines)
        EXPECT_LT(line.size(), word.size());
}

TEST(CaptionPictureTest, NoPixelsIsTheCaptionError)
{
    try {
        captionPictureNow(QStringLiteral("Hello"), 0, 720);
        FAIL() << "a strip with no pixels was drawn";
    } catch (const CameraMediaException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not draw the caption."));
    }
    EXPECT_THROW(test::runSync(captionPicture(QStringLiteral("Hello"), 0, 0), 10s),
                 CameraMediaException);
}

} // namespace
} // namespace norvo
