/*
 * Makes and inspects pictures for the encoder tests without using the editor's own code. JPEG
 * bytes are either read segment by segment to report size, sampling and quality, or given an extra
 * segment carrying an orientation. Other helpers produce encoded files through Qt or an external
 * program and compare colours. A helper that runs into trouble records a test failure and still
 * returns, so the caller may receive empty or partial bytes.
 */
#include "test_pictures.h"

#include <cmath>
#include <limits>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>

#include <gtest/gtest.h>

namespace image_editor::test {

namespace {

// The luminance table of the JPEG standard (Annex K), in zigzag order as
// files store it.
constexpr int kLuminance[64] = {16,  11, 12, 14,  12,  10,  16,  14,  13, 14,  18,  17,  16,
                                19,  24, 40, 26,  24,  22,  22,  24,  49, 35,  37,  29,  40,
                                58,  51, 61, 60,  57,  51,  56,  55,  64, 72,  92,  78,  64,
                                68,  87, 69, 55,  56,  80,  109, 81,  87, 95,  98,  103, 104,
                                103, 62, 77, 113, 121, 112, 100, 120, 92, 101, 103, 99};

// Tries all the qualities and keeps the one with the smallest sum of differences. At quality 75
// the scale is 50, so the first entry 16 becomes (16 · 50 + 50) / 100 = 8. At 100 the scale is 0
// and the clamp lifts every entry to 1.
int estimateQuality(const int table[64])
{
    int best = 0;
    double bestError = std::numeric_limits<double>::max();
    for (int q = 1; q <= 100; ++q) {
        // libjpeg's scaling of the standard tables by quality.
        const int scale = q < 50 ? 5000 / q : 200 - 2 * q;
        double error = 0;
        for (int i = 0; i < 64; ++i) {
            const int expected = std::clamp((kLuminance[i] * scale + 50) / 100, 1, 255);
            error += std::abs(expected - table[i]);
        }
        // The strict comparison makes the lower quality win a tie.
        if (error < bestError) {
            bestError = error;
            best = q;
        }
    }
    return best;
}

} // namespace

// Walks the header segments up to the start of the picture data. The result stays invalid if the
// bytes don't begin with the JPEG start marker, or if no scan is reached after a frame header has
// given the size.
JpegInfo probeJpeg(const QByteArray& bytes)
{
    JpegInfo info;
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    if (bytes.size() < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return info;
    qsizetype at = 2;
    while (at + 4 <= bytes.size() && d[at] == 0xFF) {
        const uchar marker = d[at + 1];
        // The stored length counts its own two bytes but not the marker's two. That is why the
        // body is length − 2 bytes long and the step to the next segment is 2 + length.
        const int length = d[at + 2] << 8 | d[at + 3];
        const uchar* body = d + at + 4;
        if (marker == 0xDB) {
            // One or more tables: precision and id, then 64 values.
            for (int k = 0; k + 65 <= length - 2;) {
                const int precision = body[k] >> 4;
                const int id = body[k] & 15;
                int table[64];
                for (int i = 0; i < 64; ++i)
                    table[i] = precision ? body[k + 1 + 2 * i] << 8 | body[k + 2 + 2 * i]
                                         : body[k + 1 + i];
                // Table 0 is the one luminance uses by convention. Others are stepped over, since
                // the estimate compares against the luminance table alone.
                if (id == 0)
                    info.quality = estimateQuality(table);
                k += 1 + 64 * (precision ? 2 : 1);
            }
        } else if (marker >= 0xC0 && marker <= 0xC2) {
            // The frame header stores the height before the width, after one byte of sample
            // precision.
            info.size = QSize(body[3] << 8 | body[4], body[1] << 8 | body[2]);
            const int components = body[5];
            for (int c = 0; c < components; ++c) {
                // Each component takes three bytes, the middle one holding both factors: 0x22
                // means 2 × 2, and 0x11 means 1 × 1.
                const uchar factors = body[6 + 3 * c + 1];
                info.sampling.append({factors >> 4, factors & 15});
            }
        } else if (marker == 0xDA) {
            // Compressed data follows the scan header and has no segment lengths to walk by, so
            // reading must stop here.
            info.valid = info.size.isValid();
            break;
        }
        at += 2 + length;
    }
    return info;
}

QByteArray withExifOrientation(const QByteArray& jpeg, int orientation)
{
    // Big-endian TIFF: header, then IFD0 with the one orientation entry.
    QByteArray tiff("MM\0\x2a\0\0\0\x08", 8);
    const char entry[] = {0,    1, // one entry
                          0x01, 0x12,
                          0,    3,
                          0,    0,
                          0,    1, // orientation, SHORT, one value
                          0,    char(orientation),
                          0,    0, // the value, padded
                          0,    0,
                          0,    0}; // no next IFD
    tiff.append(entry, sizeof(entry));
    QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    // The length includes its own two bytes: 6 of Exif mark, 8 of header and 18 of directory make
    // 32, so 34 is stored.
    const int length = int(app1.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment.append(char(length >> 8)).append(char(length & 0xFF)).append(app1);
    // The block goes straight after the two-byte start marker, so the input must begin with one.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray convertWithImageMagick(const QString& input, const QStringList& arguments,
                                  const QString& output)
{
    QProcess convert;
    convert.start(QStringLiteral("convert"), QStringList{input} + arguments + QStringList{output});
    const bool finished = convert.waitForFinished(60000);
    // A non-fatal check, as fatal ones can't be used in a function that returns a value. A program
    // that is missing, fails or takes over a minute fails the test here.
    EXPECT_TRUE(finished && convert.exitCode() == 0)
        << convert.readAllStandardError().toStdString();
    QFile file(output);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray encodedByQt(const QImage& image, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// Takes the worst channel rather than a sum and leaves alpha out: (200, 60, 50) against (203, 60,
// 45) gives 5.
int distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

QImage quarters(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width() / 2;
    const int h = size.height() / 2;
    QPainter painter(&image);
    painter.fillRect(0, 0, w, h, Qt::red);
    // The right and bottom quarters take what is left after halving, so odd sizes are covered too:
    // a width of 5 splits into 2 and 3.
    painter.fillRect(w, 0, size.width() - w, h, Qt::green);
    painter.fillRect(0, h, w, size.height() - h, Qt::blue);
    painter.fillRect(w, h, size.width() - w, size.height() - h, Qt::white);
    return image;
}

} // namespace image_editor::test
