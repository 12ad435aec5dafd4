/*
 * Builds small JPEG and PNG files in memory, changes some of their bytes, and checks what
 * decodePicture and pictureSize make of them. Good input is held against ImageMagick's reading of
 * the same bytes or against the known colours of a four-coloured test picture. Bad input has to
 * give an exact sentence and a null image, and exportPicture has to pass the same sentence on. The
 * helpers that forge headers work on their own copy of the bytes, so one good picture can serve
 * several cases.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>

#include "image_editor/core/picture_codec.h"
#include "image_editor/core/picture_export.h"
#include "support/test_dir.h"
#include "test_pictures.h"

namespace image_editor {
namespace {

using test::convertWithImageMagick;
using test::distance;
using test::encodedByQt;
using test::quarters;
using test::withExifOrientation;

// The largest difference of any pixel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    // EXPECT_EQ reports a mismatch but carries on, so the return below is what keeps the loops
    // from reading b outside its bounds. 255 is far over the tolerances used here, so the caller's
    // own check fails as well.
    EXPECT_EQ(a.size(), b.size());
    if (a.size() != b.size())
        return 255;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            worst = std::max(worst, distance(a.pixel(x, y), b.pixel(x, y)));
    }
    return worst;
}

TEST(PictureCodecTest, EveryExifOrientationOpensAsImageMagickTurnsIt)
{
    norvo::test::TestDir dir;
    // Encoded once: the eight files differ in their EXIF tag and not in their compressed pixels.
    const QByteArray plain = encodedByQt(quarters(QSize(64, 32)), "jpeg");
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const QByteArray turned = withExifOrientation(plain, orientation);
        const QString path = dir.file(QStringLiteral("o%1.jpg").arg(orientation), turned);
        // The reference is a PNG, so it adds no loss of its own. Should the conversion give
        // nothing readable, the image is null, its size differs from the decoded one, and the
        // comparison below fails.
        const QImage upright = QImage::fromData(
            convertWithImageMagick(path, {QStringLiteral("-auto-orient")},
                                   dir.path(QStringLiteral("o%1.png").arg(orientation))));

        const DecodedPicture decoded = decodePicture(turned);
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        // Orientations 5 to 8 include a quarter turn and swap the sides, 64 × 32 becoming 32 × 64.
        // Orientations 1 to 4 are mirrorings and half turns, which keep them.
        EXPECT_EQ(decoded.fullSize, orientation >= 5 ? QSize(32, 64) : QSize(64, 32));
        EXPECT_EQ(pictureSize(turned), decoded.fullSize);
        // Two JPEG decoders may round the inverse transform and the colour conversion differently,
        // so a small difference is allowed.
        EXPECT_LE(largestDifference(decoded.image, upright), 3);
    }
}

TEST(PictureCodecTest, OrientationSixIsACameraHeldUpright)
{
    // The sensor's top left (red) is the upright picture's top right.
    const DecodedPicture decoded =
        decodePicture(withExifOrientation(encodedByQt(quarters(QSize(80, 40)), "jpeg"), 6));
    ASSERT_TRUE(decoded.ok());
    ASSERT_EQ(decoded.image.size(), QSize(40, 80));
    // The stored picture is red, green over blue, white. A clockwise quarter turn brings blue to
    // the top left, red to the top right, white to the bottom left and green to the bottom right.
    // The points lie 5 pixels from the edges, well away from the seams at x = 20 and y = 40, where
    // JPEG compression mixes the colours.
    EXPECT_LE(distance(decoded.image.pixel(35, 5), qRgb(255, 0, 0)), 8);
    EXPECT_LE(distance(decoded.image.pixel(5, 5), qRgb(0, 0, 255)), 8);
    EXPECT_LE(distance(decoded.image.pixel(35, 75), qRgb(0, 255, 0)), 8);
    EXPECT_LE(distance(decoded.image.pixel(5, 75), qRgb(255, 255, 255)), 8);
}

TEST(PictureCodecTest, GreyAndCmykJpegsOpenInTheirColours)
{
    norvo::test::TestDir dir;
    const QString source =
        dir.file(QStringLiteral("quarters.png"), encodedByQt(quarters(QSize(64, 64)), "png"));
    // One ImageMagick conversion and the colours its result must open with. The grey values are
    // the Rec. 709 weights times 255: red 0.2126 gives 54, green 0.7152 gives 182, blue 0.0722
    // gives 18, and white stays 255. The CMYK file has to come back as the source's own colours.
    struct Case
    {
        // Also names the case's files and picks the expected number of components, so a renamed
        // case needs the check on the sampling list changed too.
        const char* what;
        QStringList arguments;
        QList<QRgb> corners; // top left, top right, bottom left, bottom right
    } cases[] = {
        {"grey",
         {QStringLiteral("-colorspace"), QStringLiteral("Gray")},
         {qRgb(54, 54, 54), qRgb(182, 182, 182), qRgb(18, 18, 18), qRgb(255, 255, 255)}},
        {"cmyk",
         {QStringLiteral("-colorspace"), QStringLiteral("CMYK")},
         {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString jpg = dir.path(QString::fromLatin1(c.what) + QStringLiteral(".jpg"));
        const QByteArray bytes =
            convertWithImageMagick(source, c.arguments + QStringList{"-quality", "95"}, jpg);
        // Makes sure the file really is of the kind under test: one component for grey, four for
        // CMYK. Had ImageMagick written an ordinary three-component JPEG, the colours below could
        // match without testing anything.
        const test::JpegInfo info = test::probeJpeg(bytes);
        ASSERT_EQ(info.sampling.size(), QString::fromLatin1(c.what) == "grey" ? 1 : 4);

        const DecodedPicture decoded = decodePicture(bytes);
        ASSERT_TRUE(decoded.ok()) << decoded.error.toStdString();
        const QImage& image = decoded.image;
        ASSERT_EQ(image.size(), QSize(64, 64));
        // In the order of Case::corners. Each point is 8 pixels in from two edges, and the seams
        // are at 32.
        const QList<QRgb> corners{image.pixel(8, 8), image.pixel(56, 8), image.pixel(8, 56),
                                  image.pixel(56, 56)};
        for (int i = 0; i < 4; ++i)
            EXPECT_LE(distance(corners[i], c.corners[i]), 12)
                << i << " " << qRed(corners[i]) << "," << qGreen(corners[i]) << ","
                << qBlue(corners[i]);
        // And as ImageMagick itself reads the file back.
        const QImage theirs = QImage::fromData(
            convertWithImageMagick(jpg, {QStringLiteral("-colorspace"), QStringLiteral("sRGB")},
                                   dir.path(QString::fromLatin1(c.what) + QStringLiteral(".png"))));
        EXPECT_LE(largestDifference(image.convertToFormat(QImage::Format_RGB32),
                                    theirs.convertToFormat(QImage::Format_RGB32)),
                  8);
    }
}

TEST(PictureCodecTest, JpegsDecodeOnlyAsLargeAsAsked)
{
    const QByteArray bytes = encodedByQt(quarters(QSize(800, 600)), "jpeg");
    // JPEGs are scaled in eighths, here 100 × 75 a step, and the smallest step that covers both
    // asked sides is expected. 190 × 140 takes two steps; 201 is one pixel more than two steps
    // give, so it takes three; a height of 500 takes seven, since six give 450. An unset size asks
    // for the whole picture.
    struct Case
    {
        QSize atLeast;
        QSize decoded;
    } cases[] = {
        {{}, {800, 600}},         {{190, 140}, {200, 150}}, // a quarter
        {{201, 150}, {300, 225}},                           // three eighths: a quarter is too small
        {{100, 500}, {700, 525}},                           // the tighter side decides
        {{799, 1}, {800, 600}},   {{1600, 1200}, {800, 600}}, // never larger than the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.atLeast.width() << "x" << c.atLeast.height());
        const DecodedPicture decoded = decodePicture(bytes, c.atLeast);
        ASSERT_TRUE(decoded.ok());
        EXPECT_EQ(decoded.image.size(), c.decoded);
        // Stays the file's own size however small the decoded image is.
        EXPECT_EQ(decoded.fullSize, QSize(800, 600));
    }
    // Turned by EXIF, the asked size is the upright one.
    const DecodedPicture turned = decodePicture(withExifOrientation(bytes, 6), QSize(150, 200));
    ASSERT_TRUE(turned.ok());
    // 150 × 200 is exactly two eighths of the upright 600 × 800. Held against the stored 800 × 600
    // instead, a height of 200 would need three eighths and the result would be 225 × 300.
    EXPECT_EQ(turned.image.size(), QSize(150, 200));
    EXPECT_EQ(turned.fullSize, QSize(600, 800));
}

TEST(PictureCodecTest, TransparencyIsKeptWhenOpened)
{
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const DecodedPicture decoded = decodePicture(encodedByQt(image, "png"));
    ASSERT_TRUE(decoded.ok());
    EXPECT_TRUE(decoded.image.hasAlphaChannel());
    // The format alone proves little: an image can have an alpha channel and still be opaque
    // throughout.
    EXPECT_EQ(qAlpha(decoded.image.pixel(5, 5)), 0);
}

// A JPEG whose frame header says `size`, the rest of it as it was.
QByteArray claimingSize(QByteArray jpeg, QSize size)
{
    // FF C0 opens the frame header of a baseline JPEG, which the input must be. Two bytes of
    // length and one of precision follow, then height before width, both 16 bits with the high
    // byte first: 12000 is written as 2E E0.
    const qsizetype sof = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg[sof + 5] = char(size.height() >> 8);
    jpeg[sof + 6] = char(size.height() & 0xFF);
    jpeg[sof + 7] = char(size.width() >> 8);
    jpeg[sof + 8] = char(size.width() & 0xFF);
    return jpeg;
}

// The CRC that PNG chunks carry, worked out bit by bit, lowest bit first, from an all-ones start
// and inverted at the end.
std::uint32_t crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        // Without the cast, a byte over 127 would be sign-extended where char is signed and would
        // upset the upper 24 bits.
        crc ^= uchar(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// A PNG whose header chunk says `size` (with its checksum made right).
QByteArray pngClaimingSize(QByteArray png, QSize size)
{
    // PNG numbers are big-endian, so the shifts run 24, 16, 8, 0.
    const auto put32 = [&](qsizetype at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char(v >> (24 - 8 * i));
    };
    // Signature (8), length (4), "IHDR" (4), then width and height.
    put32(16, std::uint32_t(size.width()));
    put32(20, std::uint32_t(size.height()));
    // The checksum covers the chunk's type and its 13 bytes of data but not its length, hence 17
    // bytes from offset 12, and is stored right behind them. It has to be computed after both
    // sides are written, or a reader could reject the chunk for its checksum before considering
    // the size.
    put32(29, crc32(png.mid(12, 17)));
    return png;
}

TEST(PictureCodecTest, BadInputEndsInASentenceAndNothingMade)
{
    const QByteArray good = encodedByQt(quarters(QSize(320, 240)), "jpeg");
    const QByteArray png = encodedByQt(quarters(QSize(320, 240)), "png");
    QByteArray corruptHeader = good;
    const qsizetype dqt = corruptHeader.indexOf(QByteArray("\xFF\xDB", 2));
    // Leaves the marker of the quantization table whole and overwrites what follows, beginning
    // with the segment's length, which then reads 65535.
    for (qsizetype i = dqt + 2; i < dqt + 40; ++i)
        corruptHeader[i] = char(0xFF);
    const QString damaged =
        QStringLiteral("The picture is damaged or incomplete and cannot be opened.");
    const QString tooLarge =
        QStringLiteral("The picture is too large to edit: it has more than 100 megapixels.");
    // The two oversized files claim 108 and 110 megapixels but hold the data of a 320 × 240
    // picture, so the expected message has to come from the size in the header.
    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"empty", {}, QStringLiteral("The file is empty.")},
        {"text", "Shopping list: milk, bread\n", QStringLiteral("The file is not a picture.")},
        {"jpeg cut in half", good.left(good.size() / 2), damaged},
        {"jpeg with a broken header", corruptHeader, damaged},
        {"png cut short", png.left(png.size() / 2), damaged},
        {"jpeg over the pixel limit", claimingSize(good, QSize(12000, 9000)), tooLarge},
        {"png over the pixel limit", pngClaimingSize(png, QSize(11000, 10000)), tooLarge},
    };
    norvo::test::TestDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.file(QString::fromLatin1(c.what), c.bytes);
        const QByteArray before = dir.read(QString::fromLatin1(c.what));

        const DecodedPicture decoded = decodePicture(before);
        EXPECT_EQ(decoded.error, c.message);
        EXPECT_TRUE(decoded.image.isNull());
        QString sizeError;
        const QSize size = pictureSize(before, &sizeError);
        // A cut file's header may still be whole: then only decoding finds out.
        if (!size.isValid())
            EXPECT_EQ(sizeError, c.message);
        // The export meets the same bad bytes and has to hand on the decoder's sentence, with no
        // half-made JPEG beside it.
        const EncodedPicture exported = exportPicture(before, EditState{}, OutputSettings{});
        EXPECT_EQ(exported.error, c.message);
        EXPECT_TRUE(exported.bytes.isEmpty());

        EXPECT_EQ(dir.read(QString::fromLatin1(c.what)), c.bytes);
    }
}

TEST(PictureCodecTest, MangledBytesEndInAPictureOrASentenceNeverACrash)
{
    // Carries an EXIF block, so the changes can land in the orientation data as well as in the
    // JPEG itself.
    const QByteArray good = withExifOrientation(encodedByQt(quarters(QSize(96, 64)), "jpeg"), 6);
    // A fixed seed gives the same 300 files on each run, so the round number printed on failure is
    // enough to find the bytes again. The generator relies on unsigned arithmetic wrapping at 32
    // bits.
    std::uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int refused = 0;
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = good;
        const int changes = 1 + int(next() % 8);
        for (int c = 0; c < changes; ++c)
            bytes[qsizetype(next() % std::uint32_t(bytes.size()))] = char(next() >> 24);
        // Every third round is also cut, to a length from 0 to one less than the whole, so empty
        // input can occur too.
        if (round % 3 == 0)
            bytes.truncate(qsizetype(next() % std::uint32_t(bytes.size())));
        const DecodedPicture decoded = decodePicture(bytes, QSize(20, 20));
        // Exactly one of the two must hold: success with a picture, or an error with a null image.
        EXPECT_NE(decoded.ok(), decoded.image.isNull()) << round;
        if (!decoded.ok())
            ++refused;
    }
    // Both ways were taken: the bytes were really broken, and not always fatally.
    EXPECT_GT(refused, 0);
    EXPECT_LT(refused, 300);
}

} // namespace
} // namespace image_editor
