#pragma once

#include <QByteArray>
#include <QSize>

#include "image_editor/core/edit_state.h"
#include "image_editor/core/picture_codec.h"
#include "image_editor/image_editor_configs.h"

namespace image_editor {

// The size of the finished picture: the edit's full-resolution size fitted
// into the settings' largest size, never enlarged.
QSize exportSize(QSize source, const EditState& state, const OutputSettings& settings);

// The finished picture from the source's own bytes: decoded again only as
// large as the output needs (JPEG DCT scaling), the edit replayed at output
// size, then encoded as the settings say. Pure and thread-safe: run it off
// the UI thread.
EncodedPicture exportPicture(const QByteArray& sourceBytes, const EditState& state,
                             const OutputSettings& settings);

} // namespace image_editor
