/*
 * Lays out the buttons above the stage and passes their clicks on as signals; it decides nothing
 * about the edit itself. The owner switches it between the main view and a sub-editor and feeds it
 * the history and the zoom. Undo and redo depend on two things, whether there is a step and
 * whether the bar is editable, and both are remembered so that they can arrive in either order.
 */
#include "image_editor/ui/editor_top_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "image_editor/ui/editor_button.h"
#include "image_editor/ui/editor_look.h"
#include "norvo_ui/controls/pop_button.h"
#include "norvo_ui/theme/theme_controller.h"

namespace image_editor {

// The buttons and the title start without a parent; adding them to the row below makes this bar
// their parent and owner.
EditorTopBar::EditorTopBar(QWidget* parent)
    : QWidget(parent), m_close(new EditorButton(EditorButton::Form::symbol, QStringLiteral("close"),
                                                QStringLiteral("Close"))),
      m_title(new QLabel),
      m_zoom(new EditorButton(EditorButton::Form::chip, QStringLiteral("zoom_in"),
                              QStringLiteral("Fit"))),
      m_undo(new EditorButton(EditorButton::Form::symbol, QStringLiteral("undo"),
                              QStringLiteral("Undo"))),
      m_redo(new EditorButton(EditorButton::Form::symbol, QStringLiteral("redo"),
                              QStringLiteral("Redo"))),
      m_done(new norvo::PopButton(QStringLiteral("Done"), QStringLiteral("check"), true))
{
    setObjectName(QStringLiteral("editorTopBar"));
    m_title->setProperty("norvoText", QStringLiteral("titleMedium"));
    m_zoom->setToolTip(QStringLiteral("Fit or 100 % (Ctrl+0, Ctrl+1)"));
    m_undo->setToolTip(QStringLiteral("Undo (Ctrl+Z)"));
    m_redo->setToolTip(QStringLiteral("Redo (Ctrl+Shift+Z)"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 12, 6);
    row->setSpacing(4);
    row->addWidget(m_close);
    row->addSpacing(6);
    row->addWidget(m_title);
    // The stretch takes the spare width, holding the title at the left and the rest at the right.
    row->addStretch(1);
    row->addWidget(m_zoom);
    row->addSpacing(8);
    row->addWidget(m_undo);
    row->addWidget(m_redo);
    row->addSpacing(8);
    row->addWidget(m_done);
    connect(m_close, &QAbstractButton::clicked, this, &EditorTopBar::closeRequested);
    connect(m_undo, &QAbstractButton::clicked, this, &EditorTopBar::undoRequested);
    connect(m_redo, &QAbstractButton::clicked, this, &EditorTopBar::redoRequested);
    connect(m_done, &QAbstractButton::clicked, this, &EditorTopBar::doneRequested);
    connect(m_zoom, &QAbstractButton::clicked, this, &EditorTopBar::zoomRequested);
    // Fills in the title and brings the texts to the main view's state, and then switches undo and
    // redo off until the owner reports a history.
    showMain();
    setHistory(false, false);
}

// This and showSubEditor set the same properties, since each has to overwrite what the other left.
// One added here belongs there too.
void EditorTopBar::showMain()
{
    m_close->setText(QStringLiteral("Close"));
    // The tooltip was copied from the label when the button was made and does not follow setText,
    // so it is set along with it, as is the accessible name.
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_title->setText(QStringLiteral("Edit photo"));
    m_done->setText(QStringLiteral("Done"));
    m_done->setIconName(QStringLiteral("check"));
    m_done->updateGeometry();
}

void EditorTopBar::showSubEditor(const QString& title)
{
    m_close->setText(QStringLiteral("Cancel"));
    m_close->setToolTip(QStringLiteral("Cancel"));
    m_close->setAccessibleName(QStringLiteral("Cancel"));
    m_title->setText(title);
    m_done->setText(QStringLiteral("Apply"));
    m_done->setIconName(QStringLiteral("check"));
    m_done->updateGeometry();
}

void EditorTopBar::setHistory(bool canUndo, bool canRedo)
{
    // The raw answers are stored even while the bar is locked. With a step to undo and the bar not
    // editable, undo stays off now and comes on at the next setEditable(true).
    m_canUndo = canUndo;
    m_canRedo = canRedo;
    m_undo->setEnabled(m_editable && canUndo);
    m_redo->setEnabled(m_editable && canRedo);
}

void EditorTopBar::setZoom(int percent, bool fitted)
{
    // The percentage is ignored while the picture is fitted.
    m_zoom->setText(fitted ? QStringLiteral("Fit") : QStringLiteral("%1 %").arg(percent));
    // The chip is as wide as its text, so going from Fit to 100 % needs a new layout.
    m_zoom->updateGeometry();
    m_zoom->update();
}

// The close button is left alone, so the user can still ask to leave when a picture failed to
// load.
void EditorTopBar::setEditable(bool editable)
{
    m_editable = editable;
    m_done->setEnabled(editable);
    m_zoom->setEnabled(editable);
    setHistory(m_canUndo, m_canRedo);
}

void EditorTopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const norvo::Theme theme = norvo::ThemeController::current();
    painter.fillRect(rect(), look::barColour(theme));
    painter.setPen(theme.scheme.outlineVariant);
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}

} // namespace image_editor
