#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QString>
#include <QWidget>

#include "image_editor/image_editor_configs.h"

namespace image_editor {

// Which screen of the editor closed.
enum class EditorMode { main, subEditor };

/** @brief What the editor tells its owner. */
struct ImageEditorCallbacks
{
    // Done in the main view: the finished picture, encoded as the output settings say.
    std::function<void(QByteArray jpeg)> onImageEditingComplete;
    // A screen of the editor closed; `main` means the whole editor is done
    // (after Done, or after Close when the user agreed to drop the changes).
    std::function<void(EditorMode mode)> onCloseEditor;
    // The picture could not be opened: a sentence for the user. The editor
    // then shows nothing to edit and closes on Close without asking.
    std::function<void(QString message)> onLoadFailed;
};

/**
 * @brief A full-window photo editor: a main view with zoom and pan, the
 * sub-editors the configuration names, an undo history of operations, and
 * the export to JPEG. It knows nothing of the app around it.
 */
class ImageEditor : public QWidget
{
    Q_OBJECT
public:
    // Decodes `bytes` (off the UI thread) and opens on them.
    ImageEditor(QByteArray bytes, ImageEditorConfigs configs, ImageEditorCallbacks callbacks,
                QWidget* parent = nullptr);
    ~ImageEditor() override;

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace image_editor
