#include "image_editor/ui/sub_editor_screen.h"

namespace image_editor {

SubEditorScreen::SubEditorScreen(EditorSession& session) : m_session(session) {}

SubEditorScreen::~SubEditorScreen()
{
    // The controls sit in the editor's layout, which would otherwise keep them.
    delete m_controls;
}

} // namespace image_editor
