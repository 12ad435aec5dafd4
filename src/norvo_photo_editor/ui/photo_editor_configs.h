#pragma once

#include "image_editor/image_editor_configs.h"

namespace norvo {

// The editor as this app sets it up: text, crop and rotate, and paint in the
// main view; Pen, Highlighter, Eraser and Move and zoom as the paint tools,
// the pen first; texts through the text entry sheet; 1000 undo steps; JPEG
// at quality 90, 4:4:4, on white, at most 2000 × 2000. Made once.
const image_editor::ImageEditorConfigs& photoEditorConfigs();

// The same with tune and filter after paint: what the app opens photos with.
const image_editor::ImageEditorConfigs& cameraPhotoEditorConfigs();

} // namespace norvo
