/*
 * Builds the Files tab's strip of tools from one table and joins each click to the view, its model
 * or its file actions. Clicks that start longer work get a coroutine, which runs detached; the two
 * tick tools act at once. refresh() then derives what is enabled and shown from the ticks, the
 * open folder, its listing error and whether an action is running. The constructor does not call
 * refresh(), and clicks do not either, so the owner has to call it at first and after any of that
 * state changes.
 */
#include "norvo_files/ui/private/files_toolbar.h"

#include <QHBoxLayout>

#include "norvo_files/ui/file_actions.h"
#include "norvo_files/ui/file_media_edits.h"
#include "norvo_files/ui/files_model.h"
#include "norvo_files/ui/files_view.h"
#include "norvo_ui/controls/always_scrollbar.h"
#include "norvo_ui/controls/norvo_tool_button.h"
#include "platform/detach.h"

namespace norvo {

// The address of the view's actions is taken here, so the view must already have them when it
// makes the toolbar, and they must outlive the clicks.
FilesToolbar::FilesToolbar(FilesView& view, QWidget* parent) : QScrollArea(parent), m_view(view)
{
    setObjectName(QStringLiteral("filesToolbar"));
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBar(new AlwaysScrollbar(Qt::Horizontal, this));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lets the strip grow with the view; the stretch added after the last tool takes the spare
    // width, so the tools stay packed at the left.
    setWidgetResizable(true);
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("filesToolStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(2);
    // The table's order is the order on screen. Each entry points at a member, so the loop below
    // creates the button straight into it; a member left out would stay uninitialised, and
    // refresh() would use it.
    const struct
    {
        NorvoToolButton** button;
        const char* icon;
        const char* label;
        const char* tip;
    } tools[] = {
        {&m_info, "info", "Info", "Information about the ticked item"},
        {&m_undo, "undo", "Undo", "Undo the last change"},
        {&m_tickAll, "check_box_outline_blank", "Tick all", "Tick everything in this folder"},
        {&m_untickAll, "check_box", "Untick all", "Untick everything"},
        {&m_newFolder, "create_new_folder", "New folder", "Make a folder here"},
        {&m_newFile, "note_add", "New file", "Make an empty file here"},
        {&m_copyTo, "copy_all", "Copy to", "Copy the ticked items to another folder"},
        {&m_moveTo, "drive_file_move", "Move to", "Move the ticked items to another folder"},
        {&m_share, "share", "Share", "Share the ticked files"},
        {&m_edit, "edit", "Edit photo", "Edit the ticked file into a new one beside it"},
        {&m_rename, "drive_file_rename_outline", "Rename", "Rename the ticked item"},
        {&m_delete, "delete", "Delete", "Delete (to the Trash for a week)"},
        {&m_refresh, "refresh", "Refresh", "Read this folder again"},
    };
    for (const auto& tool : tools) {
        *tool.button =
            new NorvoToolButton(QString::fromLatin1(tool.icon), QString::fromUtf8(tool.label),
                                QString::fromUtf8(tool.tip), strip);
        row->addWidget(*tool.button);
    }
    row->addStretch(1);
    setWidget(strip);
    // Taken after the tools are in the layout, as the hint depends on them. The extra room keeps
    // the sideways scroll bar from covering them.
    setFixedHeight(strip->sizeHint().height() + AlwaysScrollbar::kHorizontalRoom);

    FilesView* shown = &view;
    FileActions* actions = &view.actions();
    // `start` is called on each click and returns the task, which detach() runs without the click
    // waiting for it.
    auto run = [this](NorvoToolButton* tool, auto start) {
        connect(tool, &NorvoToolButton::clicked, this, [start] { detach(start(), "files"); });
    };
    connect(m_tickAll, &NorvoToolButton::clicked, this, [shown] { shown->tickAll(); });
    connect(m_untickAll, &NorvoToolButton::clicked, this,
            [shown] { shown->model()->setTicked({}); });
    run(m_refresh, [shown] { return shown->reload(); });
    run(m_info, [actions] { return actions->info(); });
    run(m_undo, [actions] { return actions->undoLast(); });
    run(m_newFolder, [actions] { return actions->newFolder(); });
    run(m_newFile, [actions] { return actions->newFile(); });
    run(m_copyTo, [actions] { return actions->copyOrMove(false); });
    run(m_moveTo, [actions] { return actions->copyOrMove(true); });
    run(m_share, [actions] { return actions->share(); });
    // The selection is read at the click, not when the tool was enabled. value(0) gives a default
    // row if nothing is ticked by then, where an index would be out of range.
    run(m_edit, [shown] {
        const QList<FileRow> ticked = shown->selection();
        return shown->mediaEdits().edit(ticked.value(0));
    });
    run(m_rename, [actions] { return actions->rename(); });
    run(m_delete, [actions] { return actions->deleteTicked(); });
}

void FilesToolbar::refresh()
{
    // The model is dereferenced unchecked, so the view must have one before the first refresh.
    const FilesModel& model = *m_view.model();
    const FileActions& actions = m_view.actions();
    const qsizetype n = model.ticked().size();
    const bool idle = !actions.busy();
    const bool open = !m_view.folder().isEmpty();
    // Nothing can be made in a folder that cannot even be read.
    const bool canMake = open && m_view.listError().isEmpty();
    const bool rows = model.rowCount() > 0;
    const bool all = model.allTicked();

    m_info->setEnabled(n == 1 && idle);
    // Undo follows canUndo() alone and share below follows the ticks alone; unlike rename or
    // delete, neither is tied to `idle` here.
    m_undo->setEnabled(actions.canUndo());
    // The two tick tools take turns in one place: exactly one is visible, by allTicked(). With no
    // rows, whichever is shown is disabled.
    m_tickAll->setVisible(!all);
    m_untickAll->setVisible(all);
    m_tickAll->setEnabled(rows);
    m_untickAll->setEnabled(rows);
    m_newFolder->setEnabled(canMake);
    m_newFile->setEnabled(canMake);
    m_copyTo->setEnabled(n > 0 && idle);
    m_moveTo->setEnabled(n > 0 && idle);
    m_share->setEnabled(n > 0);
    // Rows are fetched only for a single tick, so ticking thousands builds no list here. The size
    // is tested again below because front() needs a row even if the selection comes back empty.
    const QList<FileRow> ticked = n == 1 ? m_view.selection() : QList<FileRow>();
    const std::optional<FileMediaEdits::Kind> editable =
        ticked.size() == 1 && !ticked.front().entry.isFolder()
            ? FileMediaEdits::editableAs(ticked.front().entry.name)
            : std::nullopt;
    // Hidden rather than disabled for a folder, for a name no editor takes, and for no tick or
    // several. The label follows the kind of file.
    m_edit->setVisible(editable.has_value());
    if (editable)
        m_edit->setText(FileMediaEdits::labelOf(*editable));
    m_edit->setEnabled(editable && idle && !m_view.mediaEdits().busy());
    m_rename->setEnabled(n == 1 && idle);
    m_delete->setEnabled(n > 0 && idle);
    // Stays on even when the listing failed, so the folder can be read again.
    m_refresh->setEnabled(true);
}

} // namespace norvo
