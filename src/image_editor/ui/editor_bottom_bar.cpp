/*
 * Shows one panel of controls at a time under the stage and paints the bar's background with a
 * line along its top edge.
 */
#include "image_editor/ui/editor_bottom_bar.h"

#include <QPainter>
#include <QVBoxLayout>

#include "image_editor/ui/editor_look.h"
#include "norvo_ui/theme/theme_controller.h"

namespace image_editor {

EditorBottomBar::EditorBottomBar(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("editorBottomBar"));
    m_layout->setContentsMargins(0, 4, 0, 4);
    m_layout->setSpacing(0);
}

void EditorBottomBar::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    // The pointer clears itself when its widget is deleted, so a panel already destroyed by its
    // owner is skipped here.
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
    }
    m_content = content;
    if (content) {
        m_layout->addWidget(content);
        // A panel that was swapped out earlier is still hidden and needs showing again.
        content->show();
    }
}

void EditorBottomBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const norvo::Theme theme = norvo::ThemeController::current();
    painter.fillRect(rect(), look::barColour(theme));
    painter.setPen(theme.scheme.outlineVariant);
    painter.drawLine(rect().topLeft(), rect().topRight());
}

} // namespace image_editor
