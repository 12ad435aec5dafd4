/*
 * Ties a picture's bytes, renderer and history together; the export is made from the bytes and the
 * current state, not from the preview.
 */
#include "image_editor/core/edit_document.h"

#include "image_editor/core/picture_export.h"

namespace image_editor {

EditDocument::EditDocument(QByteArray bytes, QImage picture, int undoLimit)
    : m_bytes(std::move(bytes)), m_renderer(std::move(picture)), m_history(undoLimit)
{
}

EncodedPicture EditDocument::exportJpeg(const OutputSettings& settings) const
{
    return exportPicture(m_bytes, state(), settings);
}

} // namespace image_editor
