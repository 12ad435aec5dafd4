/*
 * Turns picture bytes into upright images, and images into JPEG bytes. The first bytes choose the
 * way in: JPEGs go to libjpeg-turbo, the rest to `QImageReader`. For a JPEG the header and markers
 * are read before the pixels, because size, orientation and colour space decide the decoding
 * scale, the ink conversion and the final turn. `pictureSize` follows the same two ways but stops
 * before the pixels. Calls share no state; each opens its own handle or reader and reports failure
 * as a sentence in its result.
 */
#include "image_editor/core/picture_codec.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <turbojpeg.h>

namespace image_editor {

namespace {

QString emptyMessage()
{
    return QStringLiteral("The file is empty.");
}

QString notPictureMessage()
{
    return QStringLiteral("The file is not a picture.");
}

QString damagedMessage()
{
    return QStringLiteral("The picture is damaged or incomplete and cannot be opened.");
}

QString tooLargeMessage()
{
    return QStringLiteral("The picture is too large to edit: it has more than 100 megapixels.");
}

// Lets `TjHandle` close the codec on each early return of the functions below.
struct TjFree
{
    void operator()(void* handle) const { tjDestroy(handle); }
};
using TjHandle = std::unique_ptr<void, TjFree>;

bool isJpeg(const QByteArray& bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 &&
           uchar(bytes[2]) == 0xFF;
}

/** @brief What the markers before the picture data say that libjpeg-turbo does not. */
struct JpegMarkers
{
    int orientation = 1; // EXIF: 1 upright, 6 turned right, ...
    bool adobe = false;  // Adobe's APP14: its CMYK is stored inverted
};

// Looks for tag 0x0112 in the first directory of the TIFF block inside an EXIF segment. An unknown
// byte order, a missing tag or an odd value all count as 1, upright, so bad metadata does not stop
// a picture from opening.
int readExifOrientation(const uchar* tiff, qsizetype size)
{
    if (size < 8)
        return 1;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 1;
    // The block names its own byte order: 6 is stored as 06 00 after "II" and as 00 06 after "MM".
    const auto u16 = [&](qsizetype at) -> quint32 {
        return little ? quint32(tiff[at] | tiff[at + 1] << 8)
                      : quint32(tiff[at] << 8 | tiff[at + 1]);
    };
    const auto u32 = [&](qsizetype at) -> quint32 {
        return little ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
    };
    const quint32 ifd = u32(4);
    if (ifd + 2 > quint64(size))
        return 1;
    const quint32 count = u16(ifd);
    for (quint32 i = 0; i < count; ++i) {
        // A directory is a 2-byte count followed by 12-byte entries: with the directory at 8,
        // entry 2 starts at 8 + 2 + 24 = 34. The sum is made in 64 bits so that a large offset
        // cannot wrap.
        const quint64 entry = quint64(ifd) + 2 + 12 * quint64(i);
        if (entry + 12 > quint64(size))
            return 1;
        if (u16(entry) == 0x0112) {
            // The value field starts 8 bytes into the entry. A 16-bit value sits in its first two
            // bytes in either byte order.
            const int value = int(u16(entry + 8));
            return value >= 1 && value <= 8 ? value : 1;
        }
    }
    return 1;
}

// Walks the segments from just after the two-byte start marker up to the picture data. It stops
// quietly at anything that is not a marker and keeps what it found so far.
JpegMarkers readMarkers(const QByteArray& bytes)
{
    JpegMarkers markers;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF)
            break;
        const uchar marker = data[at + 1];
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // the picture data starts, or the end
            break;
        // The length is big endian and counts its own two bytes but not the marker: a length of 16
        // puts the next marker 18 bytes on.
        const qsizetype length = data[at + 2] << 8 | data[at + 3];
        const uchar* body = data + at + 4;
        // Cut to the bytes really there, since the stated length may run past the end. A length
        // below 2 makes this negative, which fails both size tests below.
        const qsizetype bodySize = std::min(length - 2, size - at - 4);
        if (marker == 0xE1 && bodySize > 6 && std::memcmp(body, "Exif\0\0", 6) == 0)
            markers.orientation = readExifOrientation(body + 6, bodySize - 6);
        else if (marker == 0xEE && bodySize >= 5 && std::memcmp(body, "Adobe", 5) == 0)
            markers.adobe = true;
        at += 2 + length;
    }
    return markers;
}

// Undoes the stored orientation. For 5 and 7 the mirroring must come before the turn; swapping the
// two would exchange their results. Value 1 falls to the default and returns the picture as it is.
QImage orient(QImage image, int orientation)
{
    // Orientations 5 to 8 are mirrored or turned by a quarter: width and height swap.
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.transformed(QTransform().rotate(180));
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.mirrored(true, false).transformed(QTransform().rotate(270));
    case 6:
        return image.transformed(QTransform().rotate(90));
    case 7:
        return image.mirrored(true, false).transformed(QTransform().rotate(90));
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

// Swapping is its own inverse, so this serves both ways: stored size to upright, and an upright
// request back to stored.
QSize orientedSize(QSize size, int orientation)
{
    return orientation >= 5 ? size.transposed() : size;
}

bool overLimit(QSize size)
{
    // Widened before multiplying, as 65535 × 65535 does not fit an int. Exactly 100,000,000 pixels
    // still pass.
    return qint64(size.width()) * size.height() > kPixelLimit;
}

/** @brief A JPEG's header as libjpeg-turbo reads it. */
struct JpegHeader
{
    QSize size;
    int colorspace = TJCS_YCbCr;
};

std::optional<JpegHeader> readJpegHeader(tjhandle handle, const QByteArray& bytes)
{
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colorspace = 0;
    if (tjDecompressHeader3(handle, reinterpret_cast<const uchar*>(bytes.constData()),
                            static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                            &colorspace) != 0 ||
        width <= 0 || height <= 0)
        return std::nullopt;
    return JpegHeader{QSize(width, height), colorspace};
}

// Warnings that mean pixels are missing or made up: a truncated or damaged
// file would otherwise open with a grey or smeared part.
bool damagingWarning(tjhandle handle)
{
    // Matches the library's English message text, case included, so a change of its wording would
    // let such warnings through.
    const QByteArray text(tjGetErrorStr2(handle));
    return text.contains("Premature end") || text.contains("Corrupt") || text.contains("Bogus") ||
           text.contains("Invalid");
}

DecodedPicture decodeJpeg(const QByteArray& bytes, QSize atLeast)
{
    DecodedPicture result;
    TjHandle handle(tjInitDecompress());
    const auto header = readJpegHeader(handle.get(), bytes);
    if (!header) {
        result.error = damagedMessage();
        return result;
    }
    const JpegMarkers markers = readMarkers(bytes);
    // Set before the limit check, so a picture refused as too large still reports its size.
    result.fullSize = orientedSize(header->size, markers.orientation);
    if (overLimit(header->size)) {
        result.error = tooLargeMessage();
        return result;
    }

    // The smallest DCT scale that still covers what is asked for.
    QSize decoded = header->size;
    // Starting from the full size and taking only smaller candidates rules out the enlarging
    // factors; if none covers the request, the full size stays. A 4000 × 3000 JPEG asked for 900 ×
    // 700 is decoded at 1000 × 750, because 1/8 would give only 500 × 375.
    if (atLeast.isValid() && !atLeast.isEmpty()) {
        // The request is upright but the decoder works on the stored picture: with orientation 6,
        // a request for 700 × 900 needs 900 × 700 here.
        const QSize needed = orientedSize(atLeast, markers.orientation);
        int count = 0;
        const tjscalingfactor* factors = tjGetScalingFactors(&count);
        for (int i = 0; i < count; ++i) {
            const QSize scaled(TJSCALED(header->size.width(), factors[i]),
                               TJSCALED(header->size.height(), factors[i]));
            if (scaled.width() >= needed.width() && scaled.height() >= needed.height() &&
                qint64(scaled.width()) * scaled.height() <
                    qint64(decoded.width()) * decoded.height())
                decoded = scaled;
        }
    }

    const auto* source = reinterpret_cast<const uchar*>(bytes.constData());
    const auto sourceSize = static_cast<unsigned long>(bytes.size());
    const bool cmyk = header->colorspace == TJCS_CMYK || header->colorspace == TJCS_YCCK;
    QImage image(decoded, QImage::Format_RGB32);
    // A null image means the pixel memory could not be had, which is reported as a size problem.
    if (image.isNull()) {
        result.error = tooLargeMessage();
        return result;
    }
    int status = 0;
    if (!cmyk) {
        // RGB32 is 0xffRRGGBB in native order: blue first in memory on little endian.
        const int format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
        status = tjDecompress2(handle.get(), source, sourceSize, image.bits(), decoded.width(),
                               int(image.bytesPerLine()), decoded.height(), format, 0);
    } else {
        // libjpeg-turbo does not turn CMYK into RGB, so the inks land in a buffer of their own,
        // four bytes a pixel without row padding, and are converted below.
        QByteArray inks(qsizetype(decoded.width()) * decoded.height() * 4, Qt::Uninitialized);
        status =
            tjDecompress2(handle.get(), source, sourceSize, reinterpret_cast<uchar*>(inks.data()),
                          decoded.width(), decoded.width() * 4, decoded.height(), TJPF_CMYK, 0);
        // Adobe's files (and those of most tools since) store each ink as
        // 255 − ink; others store the ink itself.
        const auto* p = reinterpret_cast<const uchar*>(inks.constData());
        for (int y = 0; y < decoded.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < decoded.width(); ++x, p += 4) {
                int c = p[0], m = p[1], ye = p[2], k = p[3];
                // Brings both kinds of file to the inverted form. A cyan value of 200 with a black
                // value of 128 then gives red 200 × 128 / 255 = 100.
                if (!markers.adobe) {
                    c = 255 - c;
                    m = 255 - m;
                    ye = 255 - ye;
                    k = 255 - k;
                }
                // Stored inverted, each value is already "how much light passes".
                line[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
            }
        }
    }
    // A nonzero status can be a mere warning with a usable picture, so only a fatal error or a
    // warning that tells of damage rejects it.
    if (status != 0 &&
        (tjGetErrorCode(handle.get()) == TJERR_FATAL || damagingWarning(handle.get()))) {
        result.error = damagedMessage();
        return result;
    }
    // The turn comes last, as the scale was chosen and the pixels were written in stored
    // orientation.
    result.image = orient(std::move(image), markers.orientation);
    return result;
}

DecodedPicture decodeOther(const QByteArray& bytes)
{
    DecodedPicture result;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        result.error = notPictureMessage();
        return result;
    }
    // This is the stored size, before the automatic turn; the limit looks only at the product, so
    // swapped sides make no difference.
    const QSize size = reader.size();
    if (size.isValid() && overLimit(size)) {
        result.error = tooLargeMessage();
        return result;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        // Qt refuses on its own above its allocation limit.
        const bool huge = size.isValid() && qint64(size.width()) * size.height() * 4 >
                                                qint64(QImageReader::allocationLimit()) << 20;
        // The allocation limit is in megabytes, hence the shift by 20: a limit of 256 is
        // 268,435,456 bytes, or about 67 million pixels of 4 bytes.
        result.error = huge ? tooLargeMessage() : damagedMessage();
        return result;
    }
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    // Taken from the image that was read, so the sides are already swapped where the turn asks for
    // it.
    result.fullSize = image.size();
    result.image = std::move(image);
    return result;
}

} // namespace

DecodedPicture decodePicture(const QByteArray& bytes, QSize atLeast)
{
    if (bytes.isEmpty())
        return DecodedPicture{{}, {}, emptyMessage()};
    // `atLeast` matters only on this branch; other formats are decoded whole.
    if (isJpeg(bytes))
        return decodeJpeg(bytes, atLeast);
    return decodeOther(bytes);
}

QSize pictureSize(const QByteArray& bytes, QString* error)
{
    // `error` is written only on failure; after a success it keeps whatever the caller had in it.
    const auto fail = [&](QString message) {
        if (error)
            *error = std::move(message);
        return QSize();
    };
    if (bytes.isEmpty())
        return fail(emptyMessage());
    QSize size;
    if (isJpeg(bytes)) {
        TjHandle handle(tjInitDecompress());
        const auto header = readJpegHeader(handle.get(), bytes);
        if (!header)
            return fail(damagedMessage());
        size = orientedSize(header->size, readMarkers(bytes).orientation);
    } else {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        if (!reader.canRead())
            return fail(notPictureMessage());
        size = reader.size();
        if (!size.isValid())
            return fail(damagedMessage());
        // The reader gives the stored size even with the automatic transform on. This flag is a
        // bit shared by all the quarter-turn transformations, 270 degrees included, so one test
        // covers them.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
    }
    if (overLimit(size))
        return fail(tooLargeMessage());
    return size;
}

EncodedPicture encodeJpeg(const QImage& picture, const OutputSettings& settings)
{
    EncodedPicture result;
    if (picture.isNull()) {
        result.error = damagedMessage();
        return result;
    }
    QImage image = picture;
    // An invalid `maxSize` means no limit. The proportions are kept: 4000 × 3000 under a limit of
    // 1600 × 1600 becomes 1600 × 1200.
    if (settings.maxSize.isValid() &&
        (image.width() > settings.maxSize.width() || image.height() > settings.maxSize.height()))
        image = image.scaled(settings.maxSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no transparency. Both branches end in RGB32, the layout that the pixel format given
    // to the compressor describes.
    if (image.hasAlphaChannel()) {
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(settings.background);
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
        // The painter must let go of `flat` before it is moved away.
        painter.end();
        image = std::move(flat);
    } else if (image.format() != QImage::Format_RGB32) {
        image.convertTo(QImage::Format_RGB32);
    }

    const int sampling = settings.chroma == ChromaSampling::s444   ? TJSAMP_444
                         : settings.chroma == ChromaSampling::s422 ? TJSAMP_422
                                                                   : TJSAMP_420;
    TjHandle handle(tjInitCompress());
    // Starting with a null pointer and size 0 makes `tjCompress2` allocate the buffer itself; it
    // must then be released with `tjFree`, on failure as well.
    uchar* out = nullptr;
    unsigned long outSize = 0;
    const int format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    const int status =
        tjCompress2(handle.get(), image.constBits(), image.width(), int(image.bytesPerLine()),
                    image.height(), format, &out, &outSize, sampling,
                    std::clamp(settings.jpegQuality, 1, 100), TJFLAG_ACCURATEDCT);
    if (status != 0) {
        tjFree(out);
        result.error = QStringLiteral("The picture could not be saved: ") +
                       QString::fromUtf8(tjGetErrorStr2(handle.get()));
        return result;
    }
    // `QByteArray` makes its own copy here, so the library's buffer can be freed right after.
    result.bytes = QByteArray(reinterpret_cast<const char*>(out), qsizetype(outSize));
    tjFree(out);
    return result;
}

} // namespace image_editor
