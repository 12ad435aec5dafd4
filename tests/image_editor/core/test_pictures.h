#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

namespace image_editor::test {

/** @brief What a JPEG's own header says, read byte by byte. */
struct JpegInfo
{
    bool valid = false;
    QSize size;
    // Horizontal and vertical sampling factors of each component: all 1 × 1
    // is 4:4:4.
    QList<std::pair<int, int>> sampling;
    // The quality whose standard luminance table is nearest the file's.
    int quality = 0;
};

JpegInfo probeJpeg(const QByteArray& bytes);

// A JPEG with an EXIF block whose orientation tag is `orientation`, the way
// cameras write it, around the picture.
QByteArray withExifOrientation(const QByteArray& jpeg, int orientation);

// Runs ImageMagick's convert with the arguments; fails the test on an error.
QByteArray convertWithImageMagick(const QString& input, const QStringList& arguments,
                                  const QString& output);

// Encoded by Qt's own writers, which share nothing with the editor's encoder.
QByteArray encodedByQt(const QImage& image, const char* format, int quality = 92);

// The largest difference of the red, green and blue of two colours.
int distance(QRgb a, QRgb b);

// A picture of four coloured quarters (red, green / blue, white), easy to
// find after turns and flips.
QImage quarters(QSize size);

} // namespace image_editor::test
