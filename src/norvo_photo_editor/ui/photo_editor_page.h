#pragma once

#include <optional>

#include <QByteArray>
#include <QWidget>

#include <QCoroTask>

#include "image_editor/image_editor_configs.h"

namespace image_editor {
class ImageEditor;
} // namespace image_editor

namespace norvo {

class NorvoBusyDot;

/**
 * @brief One photo in the image editor, full page: black with a spinner until
 * the editor is made, then the editor. It closes when the editor's main view
 * does, with the picture the editor last finished, or none.
 */
class PhotoEditorPage : public QWidget
{
    Q_OBJECT
public:
    PhotoEditorPage(QByteArray bytes, image_editor::ImageEditorConfigs configs,
                    QWidget* parent = nullptr);
    ~PhotoEditorPage() override;

    bool isReady() const { return m_ready; }
    // The editor, once ready.
    image_editor::ImageEditor* editor() const { return m_editor; }
    // The JPEG bytes the editor last finished; none until the user is done.
    const std::optional<QByteArray>& edited() const { return m_edited; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();

    QByteArray m_opened;
    image_editor::ImageEditorConfigs m_configs;
    std::optional<QByteArray> m_edited;
    bool m_ready = false;
    NorvoBusyDot* m_spinner;
    image_editor::ImageEditor* m_editor = nullptr;
};

// Pushes a photo editor page on `bytes` above `context` and completes with
// the edited picture as JPEG bytes, or none when the user closed the editor
// without finishing (or there is no page stack above `context`).
QCoro::Task<std::optional<QByteArray>> editPhoto(QWidget* context, QByteArray bytes,
                                                 image_editor::ImageEditorConfigs configs);

} // namespace norvo
