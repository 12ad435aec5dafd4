#pragma once

#include <QByteArray>
#include <QImage>

#include "image_editor/core/edit_history.h"
#include "image_editor/core/picture_codec.h"
#include "image_editor/core/renderer.h"

namespace image_editor {

/**
 * @brief One picture being edited: the source's bytes (kept for the export),
 * the decoded upright source, the history of operations with its current
 * state, and the preview renderer.
 */
class EditDocument
{
public:
    // `picture` is what `decodePicture(bytes)` gave (decode off the UI thread).
    EditDocument(QByteArray bytes, QImage picture, int undoLimit);

    const QByteArray& bytes() const { return m_bytes; }
    QSize sourceSize() const { return m_renderer.sourceSize(); }
    EditHistory& history() { return m_history; }
    const EditState& state() const { return m_history.state(); }
    PictureRenderer& renderer() { return m_renderer; }
    bool isChanged() const { return !(state() == EditState{}); }

    // The finished picture as the settings say (see `exportPicture`). Call it
    // on the UI thread with nothing else; off it, call `exportPicture` with
    // copies of `bytes()` and `state()`.
    EncodedPicture exportJpeg(const OutputSettings& settings) const;

private:
    QByteArray m_bytes;
    PictureRenderer m_renderer;
    EditHistory m_history;
};

} // namespace image_editor
