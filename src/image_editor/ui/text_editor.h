#pragma once

#include <optional>

#include <QCoroTask>

#include "image_editor/ui/sub_editor_screen.h"
#include "image_editor/ui/text_tool.h"

namespace image_editor {

class EditorButton;

/**
 * @brief Texts over the picture. New and changed texts come from the
 * configuration's hooks (the editor's own one-line question when a hook is
 * missing); their place, size and turn come from the pointer. An empty text
 * from a hook removes the layer; no answer leaves everything as it was.
 */
class TextEditor : public SubEditorScreen
{
    Q_OBJECT
public:
    explicit TextEditor(EditorSession& session);

    QString title() const override { return QStringLiteral("Text"); }
    CanvasTool* tool() override { return &m_tool; }
    EditState shown(const EditState& state) const override;
    void sync() override;

    const TextTool& textTool() const { return m_tool; }
    /** Whether a hook's answer is awaited. */
    bool isAsking() const { return m_asking; }

    void addText();
    void changeText(qsizetype index);

private:
    QCoro::Task<void> ask(std::optional<qsizetype> index);
    QCoro::Task<std::optional<TextLayer>> askPlain(std::optional<TextLayer> layer);
    QPointF newCentre() const;
    void showSelection();

    TextTool m_tool;
    EditorButton* m_add = nullptr;
    EditorButton* m_change = nullptr;
    EditorButton* m_remove = nullptr;
    bool m_asking = false;
};

} // namespace image_editor
