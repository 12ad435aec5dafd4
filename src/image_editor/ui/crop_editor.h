#pragma once

#include <QList>

#include "image_editor/ui/crop_box.h"
#include "image_editor/ui/crop_tool.h"
#include "image_editor/ui/sub_editor_screen.h"

namespace image_editor {

class EditorButton;

/**
 * @brief Crop and rotate: the whole turned picture with the crop box over it,
 * the box's shapes, quarter turns both ways and a mirror. Each finished drag,
 * shape, turn or mirror is one step; strokes and texts follow through the
 * picture's geometry.
 */
class CropEditor : public SubEditorScreen
{
    Q_OBJECT
public:
    explicit CropEditor(EditorSession& session);

    QString title() const override { return QStringLiteral("Crop and rotate"); }
    CanvasTool* tool() override { return &m_tool; }
    EditState shown(const EditState& state) const override;
    void sync() override;

    CropAspect aspect() const { return m_aspect; }
    /** The box in pixels of the whole turned picture. */
    QRectF box() const { return m_tool.box(); }
    const QList<EditorButton*>& aspectButtons() const { return m_aspectButtons; }

private:
    QSizeF turnedSize() const;
    void choose(CropAspect aspect);
    void commit(const QRectF& box);
    void setGeometry(const PictureGeometry& after);

    CropTool m_tool;
    CropAspect m_aspect = CropAspect::free;
    QList<EditorButton*> m_aspectButtons;
};

} // namespace image_editor
