#pragma once

#include <functional>

#include "image_editor/image_editor_configs.h"

class QWidget;

namespace image_editor {

class EditDocument;
class PhotoCanvas;

/** @brief What every screen of the editor works on: the picture, the stage, the configuration. */
struct EditorSession
{
    EditDocument& document;
    PhotoCanvas& canvas;
    const ImageEditorConfigs& configs;
    // Where the text hooks and questions are anchored.
    QWidget* context = nullptr;
    // Renders the picture again as the current screen shows it.
    std::function<void()> refresh;
};

} // namespace image_editor
