/*
 * Turns keys, side mouse buttons and context-menu requests into calls on the files view and its
 * actions. Key combinations and function keys such as F5 become shortcuts that work throughout the
 * view, while plain keys reach rowKey through an event filter on the list and the empty widget.
 * Delete, F2, copy and cut look at the ticked rows first and fall back to the list's current row.
 * Menus, dialogs and transfers run as detached coroutines that hold the view through a QPointer,
 * as it may be deleted while they wait.
 */
#include "norvo_files/ui/private/files_keys.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include "norvo_files/ui/file_actions.h"
#include "norvo_files/ui/file_media_edits.h"
#include "norvo_files/ui/files_clipboard.h"
#include "norvo_files/ui/files_go_to.h"
#include "norvo_files/ui/files_model.h"
#include "norvo_files/ui/files_view.h"
#include "norvo_files/ui/private/rows_list.h"
#include "norvo_trash/services/trash_paths.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/dialogs/norvo_menu.h"
#include "norvo_ui/dialogs/norvo_sheets.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"
#include "norvo_ui/dialogs/surface_scroll.h"
#include "norvo_ui/dialogs/text_ink.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/detach.h"
#include "platform/off_thread.h"

namespace norvo {

namespace {

// The values travel through the menu as int ids and are cast back when a row is picked.
enum class RowAction { open, edit, rename, copyTo, moveTo, share, info, remove };

// Only 1 takes the singular: "1 item", but "0 items" and "2 items".
QString items(qsizetype n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

} // namespace

// Display text only, in the order the sheet shows it. Nothing is bound from this list, so a key
// changed in the constructor, eventFilter or rowKey has to be changed here by hand.
QList<FilesKeys::Shortcut> FilesKeys::shortcuts()
{
    return {
        {QStringLiteral("Enter"), QStringLiteral("Open the current row")},
        {QStringLiteral("Backspace, Alt+Up"), QStringLiteral("Up a folder")},
        {QStringLiteral("Alt+Left, mouse back"), QStringLiteral("Back to the folder before")},
        {QStringLiteral("Alt+Right, mouse forward"), QStringLiteral("Forward again")},
        {QStringLiteral("Up, Down, Page Up, Page Down"), QStringLiteral("Move the current row")},
        {QStringLiteral("Letters"), QStringLiteral("Jump to the first name starting with them")},
        {QStringLiteral("Ctrl+A"), QStringLiteral("Tick all")},
        {QStringLiteral("Escape"), QStringLiteral("Untick all; on other pages, back")},
        {QStringLiteral("F2"), QStringLiteral("Rename")},
        {QStringLiteral("Delete"), QStringLiteral("Delete (to the Trash for a week)")},
        {QStringLiteral("Ctrl+Z"), QStringLiteral("Undo")},
        {QStringLiteral("Ctrl+C"), QStringLiteral("Copy the files to the clipboard")},
        {QStringLiteral("Ctrl+X"), QStringLiteral("Cut the files, to move them where pasted")},
        {QStringLiteral("Ctrl+V"), QStringLiteral("Paste the files here")},
        {QStringLiteral("Ctrl+Shift+N"), QStringLiteral("New folder")},
        {QStringLiteral("F5"), QStringLiteral("Refresh")},
        {QStringLiteral("Ctrl+F, /"), QStringLiteral("Search this folder")},
        {QStringLiteral("Ctrl+L"), QStringLiteral("Go to folder")},
        {QStringLiteral("Menu, right click"), QStringLiteral("The row's actions")},
        {QStringLiteral("F1, Ctrl+/"), QStringLiteral("Keyboard shortcuts")},
    };
}

// The view must already have its actions, model and list when this runs, since the address of the
// actions is taken here and kept by the shortcuts. Being a child of the view, this object is
// deleted with it.
FilesKeys::FilesKeys(FilesView& view, RowsList* list, QWidget* empty)
    : QObject(&view), m_view(&view), m_list(list), m_empty(empty)
{
    m_list->installEventFilter(this);
    m_empty->installEventFilter(this);
    // Mouse events arrive at the viewport and key events at the list, so both are filtered. A
    // viewport set on the list later would not be.
    m_list->viewport()->installEventFilter(this);
    FilesView* v = &view;
    FileActions* actions = &view.actions();
    bind(QKeySequence(Qt::CTRL | Qt::Key_Z), [actions] { detach(actions->undoLast(), "files"); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_A), [v] { v->tickAll(); });
    bind(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N),
         [actions] { detach(actions->newFolder(), "files"); });
    bind(QKeySequence(Qt::Key_F5), [v] { detach(v->reload(), "files"); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_F), [v] { Q_EMIT v->searchRequested(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_L), [this] { goToFolder(); });
    bind(QKeySequence(Qt::Key_F1), [this] { showShortcuts(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_Slash), [this] { showShortcuts(); });
    bind(QKeySequence(Qt::ALT | Qt::Key_Left), [v] { v->goBack(); });
    bind(QKeySequence(Qt::ALT | Qt::Key_Right), [v] { v->goForward(); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_C), [this] { copyToClipboard(false); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_X), [this] { copyToClipboard(true); });
    bind(QKeySequence(Qt::CTRL | Qt::Key_V), [this] { paste(); });
}

void FilesKeys::bind(const QKeySequence& keys, std::function<void()> run)
{
    // Anywhere inside the view (rows, tree, toolbar), never in the app's other pages.
    auto* shortcut = new QShortcut(keys, m_view);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    // With this object as the context, the connection ends when it is destroyed, so the lambdas
    // that capture it cannot run afterwards.
    connect(shortcut, &QShortcut::activated, this, std::move(run));
}

// Gives -1 when the list has no current row; callers test for that before indexing the model's
// rows.
int FilesKeys::currentRow() const
{
    const QModelIndex current = m_list->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The paths that copy and cut work on: the ticked rows or, when there are none, the current row.
// With two rows ticked and the current row on a third, only the two are returned. The result is
// empty when there is neither.
QStringList FilesKeys::targets() const
{
    QStringList paths;
    if (!m_view)
        return paths;
    for (const FileRow& row : m_view->selection())
        paths.append(row.path());
    const int current = currentRow();
    if (paths.isEmpty() && current >= 0)
        paths.append(m_view->model()->rows().at(current).path());
    return paths;
}

// Leaves the ticks alone when the row is already one of them, so a menu opened on one of three
// ticked rows acts on all three. On an unticked row the old ticks are replaced by that row. The
// row must be a valid index.
void FilesKeys::tickOnly(int row)
{
    FilesModel* model = m_view->model();
    const QString path = model->rows().at(row).path();
    if (!model->ticked().contains(path))
        model->setTicked({path});
}

// Returning true stops the event here; returning false lets the watched widget handle it as usual.
bool FilesKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_view)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // A key press seen on the viewport is not handled, which leaves rowKey to the list and the
        // empty widget.
        if (watched == m_list || watched == m_empty)
            return rowKey(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::ContextMenu: {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        int row = -1;
        QPoint at = menu->globalPos();
        // A request from the keyboard has no useful pointer position, so the menu belongs to the
        // current row and opens at that row's lower edge, 48 pixels in from its left.
        if (menu->reason() == QContextMenuEvent::Keyboard || watched == m_list) {
            row = currentRow();
            if (row >= 0) {
                const QRect r = m_list->visualRect(m_list->model()->index(row, 0));
                at = m_list->viewport()->mapToGlobal(QPoint(r.left() + 48, r.bottom()));
            }
        } else {
            // A click below the last row gives an invalid index, whose row is -1, so no menu
            // opens.
            row = m_list->indexAt(menu->pos()).row();
        }
        if (row >= 0) {
            // The current row follows the click, so keys pressed after the menu closes act on the
            // same row.
            m_list->setCurrentIndex(m_list->model()->index(row, 0));
            showMenu(row, at);
        }
        // Consumed even when no row was hit, so the request does not travel on to a parent widget.
        return true;
    }
    case QEvent::MouseButtonPress: {
        // The mouse's side buttons walk the folders visited.
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button == Qt::BackButton) {
            m_view->goBack();
            return true;
        }
        if (button == Qt::ForwardButton) {
            m_view->goForward();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

// Handles the keys that come without modifiers. True means the key is used up, even where there
// was no row to act on; false passes it on to the list.
bool FilesKeys::rowKey(QKeyEvent* key)
{
    // Enter on the number pad carries the keypad modifier, which would otherwise make it fail the
    // test for no modifiers.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    FilesModel* model = m_view->model();
    FileActions& actions = m_view->actions();
    const int row = currentRow();
    if (mods != Qt::NoModifier)
        return false;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0) {
            // A copy of the row, taken before opening a folder changes what the model holds.
            const FileRow opened = model->rows().at(row);
            if (opened.entry.isFolder())
                detach(m_view->open(opened.path()), "files");
            else
                detach(actions.openFile(opened), "files");
        }
        return true;
    case Qt::Key_Backspace:
        m_view->goUp();
        return true;
    case Qt::Key_Delete:
        // Ticked rows take precedence, and the current row is deleted only when nothing is ticked.
        if (!m_view->selection().isEmpty())
            detach(actions.deleteTicked(), "files");
        else if (row >= 0)
            detach(actions.deleteRows({model->rows().at(row)}), "files");
        return true;
    case Qt::Key_F2: {
        const QList<FileRow> ticked = m_view->selection();
        // Renaming works on a single item: with two or more rows ticked nothing happens, rather
        // than the current row being renamed unexpectedly.
        if (ticked.size() == 1)
            detach(actions.rename(ticked.first()), "files");
        else if (ticked.isEmpty() && row >= 0)
            detach(actions.rename(model->rows().at(row)), "files");
        return true;
    }
    case Qt::Key_Escape:
        // With nothing ticked the key goes on: pages with a back button go back.
        if (model->ticked().isEmpty())
            return false;
        model->setTicked({});
        return true;
    case Qt::Key_Slash:
        Q_EMIT m_view->searchRequested();
        return true;
    case Qt::Key_Menu:
        if (row >= 0) {
            const QRect r = m_list->visualRect(model->index(row));
            showMenu(row, m_list->viewport()->mapToGlobal(QPoint(r.left() + 48, r.bottom())));
        }
        return true;
    default:
        return false; // letters jump by name in the list itself
    }
}

// Opens the action menu for one row at a screen position and runs the picked action. The row is
// ticked before the menu appears, because copy, move, share, info and delete are passed no row,
// whereas open, edit and rename get the target itself.
void FilesKeys::showMenu(int row, QPoint globalAt)
{
    // Only one menu can be open at a time, and a further request meanwhile is dropped. The row is
    // checked against the model because tickOnly and the lookup below index it directly.
    if (!m_view || m_menuOpen || row < 0 || row >= m_view->model()->rowCount())
        return;
    tickOnly(row);
    m_menuOpen = true;
    // Copied, as the model may be refilled while the menu is open and the row number could then
    // mean another file.
    const FileRow target = m_view->model()->rows().at(row);
    // Captures nothing: the lambda is gone once this method returns, while the coroutine may still
    // be waiting. What it needs is passed by value.
    auto ask = [](QPointer<FilesView> view, QPointer<FilesKeys> self, FileRow target,
                  QPoint at) -> QCoro::Task<void> {
        const Theme theme = ThemeController::current();
        const QColor ink = theme.scheme.primary;
        std::vector<NorvoMenuRow> rows;
        rows.push_back(norvoIconMenuItem(int(RowAction::open),
                                         target.entry.isFolder() ? QStringLiteral("folder_open")
                                                                 : QStringLiteral("open_in_new"),
                                         QStringLiteral("Open"), ink));
        // The edit row appears only for a file whose name gives an editable kind, and that kind
        // also supplies its label.
        if (const auto editable = target.entry.isFolder()
                                      ? std::nullopt
                                      : FileMediaEdits::editableAs(target.entry.name))
            rows.push_back(norvoIconMenuItem(int(RowAction::edit), QStringLiteral("edit"),
                                             FileMediaEdits::labelOf(*editable), ink));
        rows.push_back(norvoIconMenuItem(int(RowAction::rename),
                                         QStringLiteral("drive_file_rename_outline"),
                                         QStringLiteral("Rename"), ink));
        rows.push_back(norvoIconMenuItem(int(RowAction::copyTo), QStringLiteral("copy_all"),
                                         QStringLiteral("Copy to"), ink));
        rows.push_back(norvoIconMenuItem(int(RowAction::moveTo), QStringLiteral("drive_file_move"),
                                         QStringLiteral("Move to"), ink));
        rows.push_back(norvoIconMenuItem(int(RowAction::share), QStringLiteral("share"),
                                         QStringLiteral("Share"), ink));
        rows.push_back(norvoIconMenuItem(int(RowAction::info), QStringLiteral("info"),
                                         QStringLiteral("Info"), ink));
        rows.push_back(norvoIconMenuItem(int(RowAction::remove), QStringLiteral("delete"),
                                         QStringLiteral("Delete"), theme.scheme.error));
        const QVariant picked = co_await norvoMenu(view, QRect(at, QSize(1, 1)), std::move(rows));
        // Reset before the early return below, so that a dismissed menu does not block the next
        // one. The view and this object are checked separately, since either may have gone while
        // the menu was open.
        if (self)
            self->m_menuOpen = false;
        // An invalid variant means that no row was picked.
        if (!view || !picked.isValid())
            co_return;
        FileActions& actions = view->actions();
        switch (static_cast<RowAction>(picked.toInt())) {
        case RowAction::open:
            if (target.entry.isFolder())
                co_await view->open(target.path());
            else
                co_await actions.openFile(target);
            break;
        case RowAction::edit:
            co_await view->mediaEdits().edit(target);
            break;
        case RowAction::rename:
            co_await actions.rename(target);
            break;
        // Copy and move share one call, told apart by the flag: false copies, true moves.
        case RowAction::copyTo:
            co_await actions.copyOrMove(false);
            break;
        case RowAction::moveTo:
            co_await actions.copyOrMove(true);
            break;
        case RowAction::share:
            co_await actions.share();
            break;
        case RowAction::info:
            co_await actions.info();
            break;
        case RowAction::remove:
            co_await actions.deleteTicked();
            break;
        }
    };
    detach(ask(m_view, QPointer<FilesKeys>(this), target, globalAt), "files");
}

// Shows the list from shortcuts() in a sheet, one grid row per entry with the keys on the left and
// their effect on the right.
void FilesKeys::showShortcuts()
{
    if (!m_view)
        return;
    // Handed to the sheet as a function, so the widgets are made, with the theme of that moment,
    // when it is called.
    auto build = []() -> QWidget* {
        const Theme theme = ThemeController::current();
        auto* sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("filesShortcuts"));
        auto* column = new QVBoxLayout(sheet);
        column->setContentsMargins(24, 16, 24, 24);
        column->setSpacing(12);
        auto* title = new QLabel(QStringLiteral("Keyboard shortcuts"), sheet);
        QFont titleFont = theme.text.titleLarge.font();
        titleFont.setWeight(QFont::Bold);
        title->setFont(titleFont);
        column->addWidget(title);
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(24);
        grid->setVerticalSpacing(4);
        QFont keyFont = theme.text.labelLarge.font();
        keyFont.setWeight(QFont::DemiBold);
        const QList<Shortcut> all = shortcuts();
        for (int i = 0; i < all.size(); ++i) {
            auto* keys = new QLabel(all.at(i).keys, sheet);
            keys->setObjectName(QStringLiteral("shortcutKeys"));
            keys->setFont(keyFont);
            setTextInk(keys, theme.scheme.primary);
            auto* does = new QLabel(all.at(i).does, sheet);
            does->setObjectName(QStringLiteral("shortcutDoes"));
            does->setFont(theme.text.bodyMedium.font());
            grid->addWidget(keys, i, 0);
            grid->addWidget(does, i, 1);
        }
        // Spare width goes to the descriptions, so the column of keys stays as narrow as its
        // longest entry.
        grid->setColumnStretch(1, 1);
        column->addLayout(grid);
        // The sheet takes at most part of the window: the list scrolls in it.
        auto* scroll = new QScrollArea;
        setUpSurfaceScroll(scroll);
        // The scroll area takes ownership of the sheet widget, so returning the scroll area hands
        // over both.
        scroll->setWidget(sheet);
        return scroll;
    };
    auto show = [](QPointer<FilesView> view, std::function<QWidget*()> build) -> QCoro::Task<void> {
        co_await norvoSheet(view, std::move(build), true);
    };
    detach(show(m_view, build), "files");
}

// Asks for a path, starting from the open folder, and opens it if it can be read. A cancelled or
// empty answer changes nothing.
void FilesKeys::goToFolder()
{
    if (!m_view)
        return;
    auto ask = [](QPointer<FilesView> view) -> QCoro::Task<void> {
        AskTextOptions options;
        options.label = QStringLiteral("Folder");
        options.hint = QStringLiteral("Type or paste a path; Tab completes");
        options.initial = view->folder();
        options.complete = [](const QString& typed) { return FilesGoTo::complete(typed); };
        const std::optional<QString> answer =
            co_await askText(view, QStringLiteral("Go"), QStringLiteral("Go to folder"), options);
        if (!view || !answer || answer->isEmpty())
            co_return;
        const QString path = FilesGoTo::normalised(*answer);
        // The path is cleaned up first and copied into the job, so the check on the other thread
        // shares no data with this coroutine.
        QCoro::Task<bool> checking = offThread([path] { return FilesGoTo::readableFolder(path); });
        const bool readable = co_await std::move(checking);
        // The view may have been closed during the check, so it is tested again before it is used
        // as the parent of a message or to open the folder.
        if (!view)
            co_return;
        // The message quotes what was typed, not the normalised path, so the user recognises it.
        if (!readable) {
            NotificationBar::show(view, QStringLiteral("\"") + *answer +
                                            QStringLiteral("\" is not a folder that can be read."));
            co_return;
        }
        co_await view->open(path);
    };
    detach(ask(m_view), "files");
}

// Puts the targets on the clipboard with a mark for cut or copy. The files themselves are not
// touched here: a cut moves them only when they are pasted.
void FilesKeys::copyToClipboard(bool cut)
{
    if (!m_view)
        return;
    const QStringList paths = targets();
    // Returns early so that an empty selection does not wipe what the clipboard already holds.
    if (paths.isEmpty())
        return;
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(FilesClipboard::encode(paths, cut).release());
    NotificationBar::show(
        m_view, cut ? items(paths.size()) + QStringLiteral(" cut: paste them where they should go.")
                    : items(paths.size()) + QStringLiteral(" copied to the clipboard."));
}

// Transfers the clipboard's files into the open folder, moving them if they were cut and copying
// them otherwise. Nothing happens while no folder is open.
void FilesKeys::paste()
{
    if (!m_view || m_view->folder().isEmpty())
        return;
    const std::optional<FilesClipboard::Files> files =
        FilesClipboard::decode(QGuiApplication::clipboard()->mimeData());
    if (!files) {
        NotificationBar::show(m_view,
                              QStringLiteral("Nothing to paste: the clipboard holds no files."));
        return;
    }
    auto run = [](QPointer<FilesView> view, FilesClipboard::Files files) -> QCoro::Task<void> {
        co_await view->actions().transfer(files.paths, view->folder(), files.cut);
        // Copied files stay on the clipboard, so they can be pasted again elsewhere.
        if (!files.cut)
            co_return;
        // Once moved, the cut files are nowhere the clipboard says: it is emptied,
        // as the other file managers do, so a second paste cannot fail.
        QCoro::Task<bool> checking = offThread([paths = files.paths] {
            for (const QString& p : paths)
                if (TrashPaths::entity(p).exists())
                    return false;
            return true;
        });
        // Cleared only when none of the cut paths exists any more. If one of three files could not
        // be moved, the clipboard keeps all three paths.
        if (co_await std::move(checking))
            QGuiApplication::clipboard()->clear();
    };
    // The decoded files go in by value, so the coroutine does not depend on this method's local
    // variable while it waits.
    detach(run(m_view, *files), "files");
}

} // namespace norvo
