/*
 * Runs source pictures through exportPicture, or an image straight through encodeJpeg, and reads
 * the resulting JPEG back in two ways. probeJpeg tells its size, sampling and quality, while Qt
 * decodes it so that single pixels can be compared with expected colours. The colour checks allow
 * a small distance because JPEG is lossy, and their points are kept away from the edges between
 * colours.
 */
#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>

#include "image_editor/core/picture_codec.h"
#include "image_editor/core/picture_export.h"
#include "image_editor/core/stroke_geometry.h"
#include "support/test_dir.h"
#include "test_pictures.h"

namespace image_editor {
namespace {

using test::distance;
using test::encodedByQt;
using test::JpegInfo;
using test::probeJpeg;
using test::quarters;

// Decodes with Qt, which knows nothing of our decoder.
QImage decodedByQt(const QByteArray& bytes)
{
    QImage image = QImage::fromData(bytes, "JPEG");
    return image.convertToFormat(QImage::Format_RGB32);
}

// Checks a result made with the default output settings. A failed ASSERT in here leaves this
// helper and not the test that called it, so the caller's later checks still run.
void expectOutputSettings(const QByteArray& jpeg, QSize size)
{
    const JpegInfo info = probeJpeg(jpeg);
    ASSERT_TRUE(info.valid);
    EXPECT_EQ(info.size, size);
    // The count comes first because the loop below would pass on an empty list.
    ASSERT_EQ(info.sampling.size(), 3);
    for (const auto& factors : info.sampling)
        EXPECT_EQ(factors, std::make_pair(1, 1)); // 4:4:4: no colour halved
    EXPECT_EQ(info.quality, 90);
}

TEST(PictureExportTest, TheResultFitsTwoThousandSquareAndIsNeverEnlarged)
{
    // The crop is given in fractions of the picture and applied before the size limit. Half of
    // each side of 4000 × 3000 is 2000 × 1500, which already fits and keeps its pixels, while the
    // whole picture is halved to reach that size. A quarter turn swaps the sides first, so 3000 ×
    // 4000 becomes 1500 × 2000.
    struct Case
    {
        QSize source;
        PictureGeometry geometry;
        QSize output;
    } cases[] = {
        {{4000, 3000}, {}, {2000, 1500}},
        {{3000, 4000}, {}, {1500, 2000}},
        {{1200, 800}, {}, {1200, 800}},
        {{2000, 2000}, {}, {2000, 2000}},
        {{4000, 3000}, {QRectF(0.25, 0.25, 0.5, 0.5)}, {2000, 1500}},
        {{4000, 3000}, {QRectF(0.5, 0, 0.5, 0.5), 0}, {2000, 1500}},
        {{4000, 3000}, PictureGeometry{}.turnedRight(), {1500, 2000}},
        {{2400, 600}, {QRectF(0, 0, 0.5, 1)}, {1200, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " crop "
                                        << c.geometry.crop.width());
        const QByteArray source = encodedByQt(quarters(c.source), "jpeg");
        EditState state;
        state.geometry = c.geometry;
        // The size foretold without exporting and the size of the actual JPEG are held against the
        // same expected value, so the two can't drift apart.
        EXPECT_EQ(exportSize(c.source, state, OutputSettings{}), c.output);
        const EncodedPicture result = exportPicture(source, state, OutputSettings{});
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        expectOutputSettings(result.bytes, c.output);
    }
}

TEST(PictureExportTest, TransparentPartsComeOutWhite)
{
    QImage image(300, 200, QImage::Format_ARGB32);
    // Qt::transparent is black with zero alpha. Dropping the alpha instead of blending with the
    // background would therefore show as black in the result.
    image.fill(Qt::transparent);
    // The painter is a temporary and ends with this statement, so the image is no longer being
    // painted on when it is encoded. The right half stays transparent.
    QPainter(&image).fillRect(0, 0, 150, 200, QColor(200, 30, 40));
    const EncodedPicture result =
        exportPicture(encodedByQt(image, "png"), EditState{}, OutputSettings{});
    ASSERT_TRUE(result.ok());
    expectOutputSettings(result.bytes, QSize(300, 200));
    const QImage out = decodedByQt(result.bytes);
    EXPECT_LE(distance(out.pixel(250, 100), qRgb(255, 255, 255)), 2);
    EXPECT_LE(distance(out.pixel(50, 100), qRgb(200, 30, 40)), 6);
    // The settings' background, when another is asked for.
    OutputSettings grey;
    grey.background = QColor(128, 128, 128);
    EXPECT_LE(
        distance(decodedByQt(exportPicture(encodedByQt(image, "png"), EditState{}, grey).bytes)
                     .pixel(250, 100),
                 qRgb(128, 128, 128)),
        2);
}

TEST(PictureExportTest, APhotoTurnedByExifExportsUpright)
{
    // A large picture, so the export decodes it DCT-scaled as well.
    const QByteArray source =
        test::withExifOrientation(encodedByQt(quarters(QSize(4000, 2000)), "jpeg"), 6);
    const EncodedPicture result = exportPicture(source, EditState{}, OutputSettings{});
    ASSERT_TRUE(result.ok());
    // Stored as 4000 × 2000, the picture is 2000 × 4000 when upright, and a height of 2000 halves
    // it to 1000 × 2000.
    expectOutputSettings(result.bytes, QSize(1000, 2000));
    const QImage out = decodedByQt(result.bytes);
    EXPECT_LE(distance(out.pixel(900, 100), qRgb(255, 0, 0)), 8);  // red top right
    EXPECT_LE(distance(out.pixel(100, 100), qRgb(0, 0, 255)), 8);  // blue top left
    EXPECT_LE(distance(out.pixel(900, 1900), qRgb(0, 255, 0)), 8); // green bottom right
}

TEST(PictureExportTest, TheEditIsInTheResultAndTheSourceIsAsItWas)
{
    norvo::test::TestDir dir;
    QImage grey(1600, 1200, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    const QString path = dir.file(QStringLiteral("photo.jpg"), encodedByQt(grey, "jpeg"));
    const QByteArray before = dir.read(QStringLiteral("photo.jpg"));
    const QByteArray digest = QCryptographicHash::hash(before, QCryptographicHash::Sha1);

    EditState state;
    state.filter = QStringLiteral("Mono");
    state.tune.brightness = 1;
    Stroke stroke;
    // Stroke points are in pixels of the source picture, before any turn.
    stroke.path = smoothFreehand(QList<QPointF>{{100, 100}, {300, 100}});
    stroke.style.color = QColor(0, 0, 255);
    stroke.style.width = 40;
    state.strokes.append(stroke);
    state.geometry = PictureGeometry{}.turnedLeft();

    const EncodedPicture result = exportPicture(before, state, OutputSettings{});
    ASSERT_TRUE(result.ok());
    // The turned picture is within the size limit, so one source pixel is still one output pixel
    // and the stroke's place can be worked out directly.
    expectOutputSettings(result.bytes, QSize(1200, 1600));
    const QImage out = decodedByQt(result.bytes);
    // Brighter grey; the stroke, turned left with the picture, is blue and not
    // greyed by the look (looks are for the photo).
    EXPECT_GT(qRed(out.pixel(600, 800)), 150);
    // A left turn takes (x, y) to (y, 1600 − x), so the stroke's middle (200, 100) lands on (100,
    // 1400). At 40 wide, the stroke covers 20 pixels to either side of it.
    EXPECT_LE(distance(out.pixel(100, 1600 - 200), qRgb(0, 0, 255)), 10);

    EXPECT_EQ(
        QCryptographicHash::hash(dir.read(QStringLiteral("photo.jpg")), QCryptographicHash::Sha1),
        digest);
}

TEST(PictureExportTest, EncodingScalesDownToTheSettingsAndHonoursTheirSampling)
{
    OutputSettings small;
    small.maxSize = QSize(100, 100);
    small.jpegQuality = 75;
    small.chroma = ChromaSampling::s420;
    // Skips decoding and editing, so the settings alone shape the result: 400 × 200 has to be
    // quartered to fit 100 × 100, giving 100 × 50.
    const EncodedPicture result = encodeJpeg(quarters(QSize(400, 200)), small);
    ASSERT_TRUE(result.ok());
    const JpegInfo info = probeJpeg(result.bytes);
    EXPECT_EQ(info.size, QSize(100, 50));
    EXPECT_EQ(info.quality, 75);
    ASSERT_EQ(info.sampling.size(), 3);
    // Factors of 2 × 2 for brightness against 1 × 1 for colour mean that colour is stored at half
    // the width and half the height.
    EXPECT_EQ(info.sampling[0], std::make_pair(2, 2));
    EXPECT_EQ(info.sampling[1], std::make_pair(1, 1));
}

} // namespace
} // namespace image_editor
