#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "image_editor/core/edit_state.h"
#include "image_editor/ui/editor_session.h"

namespace image_editor {

class CanvasTool;

/**
 * @brief One sub-editor: its title, its controls under the stage, the tool
 * the pointer drives on the stage, and how it wants the picture shown. Every
 * change it makes goes into the shared history as one operation, so undo
 * and redo reach across sub-editors.
 */
class SubEditorScreen : public QObject
{
    Q_OBJECT
public:
    explicit SubEditorScreen(EditorSession& session);
    ~SubEditorScreen() override;

    virtual QString title() const = 0;
    /** The controls shown under the stage while this screen is open; the screen keeps them. */
    QWidget* controls() const { return m_controls; }
    virtual CanvasTool* tool() { return nullptr; }
    /** The state to show: what the history holds, changed by what is being tried out. */
    virtual EditState shown(const EditState& state) const { return state; }
    /** The history changed (a step, undo, redo): bring the controls in line with it. */
    virtual void sync() {}

protected:
    void setControls(QWidget* controls) { m_controls = controls; }
    EditorSession& m_session;

private:
    QPointer<QWidget> m_controls;
};

} // namespace image_editor
