#pragma once

#include <QColor>
#include <QList>

#include "image_editor/ui/brush_tool.h"
#include "image_editor/ui/sub_editor_screen.h"

namespace image_editor {

class EditorButton;
class SwatchButton;

/**
 * @brief Paint: the configured tools in their order with their labels, a
 * palette and three widths. A stroke is kept as a vector path in source
 * pixels, so it stays smooth at any zoom; the eraser cuts away the parts of
 * strokes it passes over.
 */
class PaintEditor : public SubEditorScreen
{
    Q_OBJECT
public:
    // Widths in view pixels at the zoom the stroke is drawn at: thin, medium, thick.
    static constexpr double kWidths[] = {3, 6, 12};

    explicit PaintEditor(EditorSession& session);

    QString title() const override { return QStringLiteral("Paint"); }
    CanvasTool* tool() override { return &m_brush; }
    EditState shown(const EditState& state) const override;

    const QList<EditorButton*>& toolButtons() const { return m_toolButtons; }
    int currentTool() const { return m_current; }
    void selectTool(int index);
    void setColour(const QColor& colour);

    /** The palette, in the order shown. */
    static QList<QColor> palette();

private:
    void addStroke(Stroke stroke);
    void erase(const QList<QPointF>& track, double radius);

    BrushTool m_brush;
    int m_current = 0;
    QList<EditorButton*> m_toolButtons;
    QList<SwatchButton*> m_swatches;
    QList<SwatchButton*> m_widths;
};

} // namespace image_editor
