#include "image_editor/core/picture_export.h"

#include <cmath>

#include "image_editor/core/renderer.h"

namespace image_editor {

QSize exportSize(QSize source, const EditState& state, const OutputSettings& settings)
{
    const QSize full = state.geometry.outputSize(source);
    if (!settings.maxSize.isValid() ||
        (full.width() <= settings.maxSize.width() && full.height() <= settings.maxSize.height()))
        return full;
    return fittedSize(full, settings.maxSize);
}

EncodedPicture exportPicture(const QByteArray& sourceBytes, const EditState& state,
                             const OutputSettings& settings)
{
    QString error;
    const QSize source = pictureSize(sourceBytes, &error);
    if (!source.isValid())
        return EncodedPicture{{}, error};
    const QSize output = exportSize(source, state, settings);
    // The source resolution the output needs: decoding no more than that is
    // what makes the export fast (a 12-megapixel JPEG decodes at half or a
    // quarter of its size for a 2000-pixel result).
    const QSize full = state.geometry.outputSize(source);
    const double scale = std::min(1.0, double(output.width()) / full.width());
    const QSize needed(std::min(source.width(), int(std::ceil(source.width() * scale))),
                       std::min(source.height(), int(std::ceil(source.height() * scale))));
    const DecodedPicture photo = decodePicture(sourceBytes, needed);
    if (!photo.ok())
        return EncodedPicture{{}, photo.error};
    const QImage picture = renderEdit(photo.image, source, state, output, settings.background);
    return encodeJpeg(picture, settings);
}

} // namespace image_editor
