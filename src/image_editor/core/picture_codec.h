#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "image_editor/image_editor_configs.h"

namespace image_editor {

// Pictures above this many pixels are refused: decoding them would take more
// memory than an editor should claim (100 megapixels are 400 MB of pixels).
inline constexpr qint64 kPixelLimit = 100'000'000;

/** @brief A decoded picture, upright, or the sentence saying why not. */
struct DecodedPicture
{
    QImage image;   // RGB32, or ARGB32 premultiplied when it has transparency
    QSize fullSize; // the upright size at full resolution
    QString error;  // empty when `image` is set

    bool ok() const { return error.isEmpty(); }
};

// Decodes any picture Qt reads, JPEG through libjpeg-turbo, turned upright by
// its EXIF orientation; grey and CMYK JPEGs come out in RGB. With `atLeast`,
// a JPEG may be decoded smaller by DCT scaling, to the smallest size that
// still covers `atLeast` (upright) in both directions: far faster and
// lighter than decoding whole and scaling down. Safe on any bytes.
DecodedPicture decodePicture(const QByteArray& bytes, QSize atLeast = {});

// The upright full size without decoding the pixels, or an empty size with
// `error` set (same sentences as `decodePicture`).
QSize pictureSize(const QByteArray& bytes, QString* error = nullptr);

/** @brief Encoded bytes, or the sentence saying why not. */
struct EncodedPicture
{
    QByteArray bytes;
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// JPEG through libjpeg-turbo at the settings' quality and chroma sampling,
// transparent parts laid on the settings' background, scaled down to fit the
// settings' largest size (never up).
EncodedPicture encodeJpeg(const QImage& image, const OutputSettings& settings);

} // namespace image_editor
