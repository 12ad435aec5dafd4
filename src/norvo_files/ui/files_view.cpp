/*
 * Shows one folder's rows beside a folder tree, or the results of a search below that folder, and
 * carries out opening, sorting, ticking and dropping. Control starts in start(), which checks
 * access, loads roots and settings and then calls open(); open() lists, sorts and shows a folder.
 * Slow work runs as coroutines or on other threads, so each result is checked on return against
 * m_folder, m_searchPass or m_arrangePass and dropped when stale. m_entries keeps the folder's own
 * rows while the model may hold search results. After a state change, refreshChrome() brings
 * labels, bars and the empty page in line.
 */
#include "norvo_files/ui/files_view.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStorageInfo>
#include <QTimer>
#include <QVBoxLayout>

#include "norvo_files/services/files_settings.h"
#include "norvo_files/services/folder_sizing.h"
#include "norvo_files/ui/file_actions.h"
#include "norvo_files/ui/file_media_edits.h"
#include "norvo_files/ui/file_search.h"
#include "norvo_files/ui/files_drops.h"
#include "norvo_files/ui/files_model.h"
#include "norvo_files/ui/files_text.h"
#include "norvo_files/ui/folder_tree.h"
#include "norvo_files/ui/private/access_page.h"
#include "norvo_files/ui/private/files_header.h"
#include "norvo_files/ui/private/files_keys.h"
#include "norvo_files/ui/private/files_toolbar.h"
#include "norvo_files/ui/private/panes_box.h"
#include "norvo_files/ui/private/rows_list.h"
#include "norvo_trash/services/trash.h"
#include "norvo_trash/services/trash_paths.h"
#include "norvo_ui/controls/no_scrollbars.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/dialogs/norvo_menu.h"
#include "norvo_ui/dialogs/text_ink.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/detach.h"
#include "platform/off_thread.h"
#include "platform/preferences.h"

namespace norvo {

namespace {

// Each path must lie inside the other, which holds only when both name the same folder.
bool sameFolder(const QString& a, const QString& b)
{
    // Case and slash kind ignored, as a root's label stands for every spelling of it.
    return TrashPaths::inside(a, b, PathStyle::windows) && TrashPaths::inside(b, a, PathStyle::windows);
}

/** A hairline in the theme's outline-variant colour between the chrome and the rows. */
class ThinLine : public QWidget
{
public:
    explicit ThinLine(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colour is read at each paint, so a theme change needs a repaint and nothing else.
        QPainter(this).fillRect(rect(), ThemeController::current().scheme.outlineVariant);
    }
};

// Sorting off the UI thread: the rows in the choice's order, with the folder
// totals it may sort by read from a snapshot taken on the UI thread.
auto arranging(QList<FileRow> rows, SortChoice choice, QHash<QString, qint64> bytes)
{
    // The closure owns its rows and totals, so the worker thread never touches the model or
    // m_sizing. A folder missing from the snapshot reads as -1, the value for an unknown size.
    return [rows = std::move(rows), choice, bytes = std::move(bytes)] {
        return FilesSort::arranged(rows, choice,
                                   [&](const QString& f) { return bytes.value(f, -1); });
    };
}

} // namespace

// The order matters: buildMain() makes the list and the empty label that FilesKeys is given, and
// start() comes last because a coroutine runs at once up to its first wait and needs the widgets
// in place.
FilesView::FilesView(bool showTree, QWidget* parent)
    : QWidget(parent), m_sizing(new FolderSizing(this)), m_model(new FilesModel(*m_sizing, this))
{
    m_actions = new FileActions(*this);
    m_mediaEdits = new FileMediaEdits(*this);
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(FileSearch::kDebounceMs);
    // A coarse timer may fire 5% early: the wait after the last key is a promise.
    m_searchTimer->setTimerType(Qt::PreciseTimer);
    // The query is read when the timer fires, so the walk looks for the latest text and not for
    // the text at the first key.
    connect(m_searchTimer, &QTimer::timeout, this, [this] { detach(search(FileSearch::needleOf(m_query)), "files search"); });
    connect(m_actions, &FileActions::changed, this, [this] { refreshChrome(); });
    connect(m_mediaEdits, &FileMediaEdits::changed, this, [this] { refreshChrome(); });
    setObjectName(QStringLiteral("filesView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto* waiting = new QWidget(m_pages);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new NorvoBusyDot(waiting), 0, Qt::AlignCenter);
    m_pages->addWidget(waiting);
    m_access = new AccessPage(m_pages);
    connect(m_access, &AccessPage::asked, this, [this] { detach(start(), "files"); });
    m_pages->addWidget(m_access);
    m_pages->addWidget(buildMain(showTree));

    // Alt+Up opens the parent; the shortcut is off whenever there is no
    // parent to open, so the key then reaches whoever else wants it.
    m_upKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    m_upKey->setContext(Qt::WindowShortcut);
    connect(m_upKey, &QShortcut::activated, this, &FilesView::goUp);

    connect(m_sizing, &FolderSizing::changed, m_model, &FilesModel::sizesChanged);
    connect(m_sizing, &FolderSizing::rearrange, this, &FilesView::rearrange);
    connect(m_model, &FilesModel::tickedChanged, this, &FilesView::refreshChrome);
    // The tree's cached children were listed under the old settings, so they are dropped before
    // the folder is listed again.
    connect(&FilesSettings::instance(), &FilesSettings::changed, this, [this] {
        m_treeState.children.clear();
        detach(reload(), "files");
    });
    if (ThemeController* theme = ThemeController::active())
        connect(theme, &ThemeController::changed, this, &FilesView::refreshIcons);

    m_keys = new FilesKeys(*this, m_list, m_empty);

    // m_allowed has no value yet, so this shows the waiting page until start() has its answer.
    showPage();
    m_header->showSort(m_sort);
    refreshChrome();
    detach(start(), "files");
}

// The walk holds a copy of the m_searchPass pointer and compares the number behind it with its
// own, so raising that number is enough to stop it.
FilesView::~FilesView()
{
    // A walk still running on another thread stops at its next entry.
    ++*m_searchPass;
}

// ------------------------------------------------------------------ building

PanesBox* FilesView::buildMain(bool showTree)
{
    // The box works on m_treeState, which open() and reveal() fill; they change the state first
    // and the tree is rebuilt from it.
    m_main = new PanesBox(m_treeState, showTree, this);
    connect(m_main, &PanesBox::showTreeRequested, this, &FilesView::showTreeRequested);
    connect(m_main->tree(), &FolderTree::selectRequested, this,
            [this](const QString& path) { detach(open(path), "files"); });
    m_main->tree()->setAcceptsFileDrops(true);
    m_main->tree()->setEnterSelects(true);
    connect(m_main->tree(), &FolderTree::filesDropped, this,
            [this](const QStringList& paths, const QString& folder, Qt::KeyboardModifiers keys,
                   bool here) { detach(dropFiles(paths, folder, keys, here), "files"); });

    // Widgets join the column from top to bottom in the order they are added here, with the rows
    // last and taking all spare height.
    QWidget* right = m_main->right();
    auto* column = new QVBoxLayout(right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new FilesHeader(right);
    m_main->setChipSlotElsewhere(m_header->chipSlot());
    connect(m_header, &FilesHeader::upRequested, this, &FilesView::goUp);
    connect(m_header, &FilesHeader::sortRequested, this, &FilesView::chooseSort);
    column->addWidget(m_header);
    m_status = new QLabel(right);
    m_status->setObjectName(QStringLiteral("filesStatus"));
    m_status->setContentsMargins(16, 0, 16, 2);
    column->addWidget(m_status);
    m_toolbar = new FilesToolbar(*this, right);
    column->addWidget(m_toolbar);

    m_ticked = new QLabel(right);
    m_ticked->setObjectName(QStringLiteral("filesTicked"));
    m_ticked->setContentsMargins(16, 2, 16, 2);
    // Its line is kept while hidden: the first tick must not push every row
    // down under the pointer.
    QSizePolicy tickedPolicy = m_ticked->sizePolicy();
    tickedPolicy.setRetainSizeWhenHidden(true);
    m_ticked->setSizePolicy(tickedPolicy);
    column->addWidget(m_ticked);

    m_progress = new QProgressBar(right);
    m_progress->setObjectName(QStringLiteral("filesProgress"));
    // A range of 0 to 0 makes Qt draw a moving busy bar, as the length of the work is not known.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    column->addWidget(m_progress);

    m_busyBar = new QProgressBar(right);
    m_busyBar->setObjectName(QStringLiteral("filesBusyBar"));
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedHeight(4);
    column->addWidget(m_busyBar);
    m_busyText = new QLabel(right);
    m_busyText->setObjectName(QStringLiteral("filesBusy"));
    m_busyText->setContentsMargins(16, 2, 16, 2);
    column->addWidget(m_busyText);
    m_caption = new QLabel(right);
    m_caption->setObjectName(QStringLiteral("filesSearchCaption"));
    m_caption->setContentsMargins(16, 2, 16, 2);
    column->addWidget(m_caption);

    column->addWidget(new ThinLine(right));

    m_rowsOrEmpty = new QStackedWidget(right);
    m_list = new RowsList(m_model);
    connect(m_list, &RowsList::tapped, this, &FilesView::tapRow);
    connect(m_list, &RowsList::longPressed, m_model, &FilesModel::toggleTick);
    connect(m_list, &RowsList::filesDropped, this,
            [this](const QStringList& paths, int row, Qt::KeyboardModifiers keys, bool here) {
                // A drop on a row goes to that row's path; a drop beside the rows comes with a
                // negative row and goes to the open folder. Before any folder is open that path is
                // empty and the drop is ignored.
                const QString folder = row >= 0 ? m_model->rows().at(row).path() : m_folder;
                if (!folder.isEmpty())
                    detach(dropFiles(paths, folder, keys, here), "files");
            });
    // The rows are page 0 and the empty label page 1; refreshChrome() switches between them by
    // these numbers.
    m_rowsOrEmpty->addWidget(new NoScrollbars(m_list, m_rowsOrEmpty));
    m_empty = new QLabel(QStringLiteral("Nothing in this folder."), m_rowsOrEmpty);
    m_empty->setObjectName(QStringLiteral("filesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    // A label takes no focus by default. This one must, so that the keyboard has a place to go
    // when there are no rows.
    m_empty->setFocusPolicy(Qt::StrongFocus);
    m_rowsOrEmpty->addWidget(m_empty);
    column->addWidget(m_rowsOrEmpty, 1);
    return m_main;
}

// ------------------------------------------------------------------- showing

void FilesView::showPage()
{
    // Three states: no value while access is being asked for, then true for the listing or false
    // for the access page.
    if (!m_allowed)
        m_pages->setCurrentIndex(0);
    else
        m_pages->setCurrentWidget(*m_allowed ? static_cast<QWidget*>(m_main) : m_access);
    m_main->placeChip();
    refreshIcons();
}

void FilesView::setShowTree(bool show)
{
    m_main->setShowTree(show);
}

bool FilesView::showTree() const
{
    return m_main->showTree();
}

std::optional<double> FilesView::treeShare() const
{
    return m_main->share();
}

int FilesView::treeWidth() const
{
    return m_main->treeWidth();
}

int FilesView::rowsWidth() const
{
    return m_list->rowsWidth();
}

bool FilesView::canGoUp() const
{
    // Going up stops as soon as a root lies at or below the open folder. With the root /data, the
    // folder /data gives false and /data/a gives true.
    if (m_folder.isEmpty())
        return false;
    for (const FileRoot& root : m_roots)
        if (TrashPaths::inside(root.path, m_folder))
            return false;
    return true;
}

QString FilesView::title() const
{
    // A root shows its label in place of its path; other folders show the last part of their path.
    for (const FileRoot& root : m_roots)
        if (sameFolder(root.path, m_folder))
            return root.label;
    return m_folder.isEmpty() ? QString() : TrashPaths::nameOf(m_folder);
}

// Everything here is worked out from the current state, so it can be called after any change and
// as often as needed. Callers set their flags, rows and ticks first.
void FilesView::refreshChrome()
{
    const qsizetype n = m_model->ticked().size();
    const bool rows = m_model->rowCount() > 0;

    m_header->showFolder(title(), canGoUp());
    m_upKey->setEnabled(canGoUp());
    m_toolbar->refresh();

    m_ticked->setVisible(n > 0);
    m_ticked->setText(QString::number(n) + QStringLiteral(" ticked"));
    m_progress->setVisible(m_loading || m_searching);
    m_busyBar->setVisible(m_actions->busy().has_value());
    m_busyText->setVisible(m_actions->busy().has_value());
    m_busyText->setText(m_actions->busy().value_or(QString()));
    // The caption waits for the walk to end, because the row count it is made from is 0 until
    // then.
    m_caption->setVisible(m_foundShown && !m_searching);
    m_caption->setText(m_foundShown && !m_searching ? FileSearch::caption(m_model->rowCount()) : QString());
    // The first match wins: a search hides the folder's read error, and the plain text is left for
    // a folder that was read and has no rows.
    m_empty->setText(m_foundShown && m_searching ? QStringLiteral("Searching…")
                     : m_foundShown             ? QStringLiteral("Nothing found.")
                     : !m_listError.isEmpty()   ? QString(QStringLiteral("This folder cannot be read: ") + m_listError)
                                                : QStringLiteral("Nothing in this folder."));
    // This is read before the page is switched, as hiding a focused widget takes its focus away.
    // The list is asked too because the page is the wrapper around it.
    const bool wasFocused = m_rowsOrEmpty->currentWidget()->hasFocus() || m_list->hasFocus();
    // While a folder loads the rows page stays, so the empty text does not flash up. A running
    // search has no rows and is not loading, so it shows "Searching…".
    m_rowsOrEmpty->setCurrentIndex(!rows && !m_loading ? 1 : 0);
    // An empty folder keeps the keyboard: Backspace, paste and the rest still work there.
    if (wasFocused && !m_rowsOrEmpty->currentWidget()->isAncestorOf(QApplication::focusWidget()))
        (rows || m_loading ? static_cast<QWidget*>(m_list) : m_empty)
            ->setFocus(Qt::OtherFocusReason);
}

QString FilesView::statusLine() const
{
    // The line is blank while loading, as m_entries then still belongs to the folder before.
    if (m_folder.isEmpty() || m_loading)
        return {};
    // The count comes from m_entries and not from the model, so it stays that of the folder while
    // search results are shown.
    const qsizetype n = m_entries.size();
    QString line =
        QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
    // Free space is left out until it is known, so the line may read "3 items" first and "3 items
    // · 1.2 GB free" later.
    if (m_freeBytes)
        line += QStringLiteral(" · ") + FilesText::bytes(*m_freeBytes) + QStringLiteral(" free");
    return line;
}

void FilesView::refreshStatus()
{
    // The old figure may belong to another drive, so it is cleared and the line is shown without
    // it until the answer comes.
    m_freeBytes.reset();
    m_status->setText(statusLine());
    if (m_folder.isEmpty())
        return;
    // A gone network drive can hang the question: never on the UI thread.
    offThreadThen(
        this,
        [folder = m_folder]() -> std::optional<qint64> {
            QStorageInfo storage(folder);
            if (!storage.isValid())
                return std::nullopt;
            return storage.bytesAvailable();
        },
        [this, folder = m_folder](std::optional<qint64> free) {
            // The user may have moved on while the drive was asked, and the answer would then
            // describe the wrong folder.
            if (folder != m_folder)
                return;
            m_freeBytes = free;
            m_status->setText(statusLine());
        },
        QStringLiteral("files"));
}

// Fonts and colours set by hand do not follow the theme, so they are set again here; the two
// viewports are repainted because their rows are drawn.
void FilesView::refreshIcons()
{
    const Theme theme = ThemeController::current();
    m_header->refreshIcons();
    m_status->setFont(theme.text.bodySmall.font());
    setTextInk(m_status, theme.scheme.onSurfaceVariant);
    QPalette tickedPalette = m_ticked->palette();
    tickedPalette.setColor(QPalette::WindowText, theme.scheme.primary);
    m_ticked->setPalette(tickedPalette);
    m_access->refreshIcon();
    m_list->viewport()->update();
    m_main->tree()->viewport()->update();
}

void FilesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // refreshIcons() sets palettes on child widgets and not on this one, so it does not set off
    // this event again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcons();
}

void FilesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The sizing is told when the view is shown or hidden, so it knows whether its totals are on
    // screen.
    m_sizing->setOnScreen(true);
}

void FilesView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_sizing->setOnScreen(false);
}

// ------------------------------------------------------------------- working

QCoro::Task<void> FilesView::start()
{
    // The view can be destroyed during any wait. Each wait is followed by a check of this pointer
    // before a member is touched.
    QPointer<FilesView> self(this);
    const bool allowed = co_await FileBrowser::allowed();
    if (!self)
        co_return;
    m_allowed = allowed;
    showPage();
    // Without access it ends here with the access page showing; a request from that page runs
    // start() again from the top.
    if (!allowed)
        co_return;
    const QList<FileRoot> roots = co_await FileBrowser::roots();
    if (!self)
        co_return;
    // The stored sort is read before the first open(), so the first listing is already in that
    // order.
    loadSort();
    co_await FilesSettings::instance().load();
    if (!self)
        co_return;
    m_roots = roots;
    m_main->tree()->setRoots(m_roots);
    m_main->loadShare();
    refreshChrome();
    auto purge = []() -> QCoro::Task<void> { co_await RecycleBin::instance().purge(); };
    // The purge runs on its own, so the first folder does not wait for it.
    detach(purge(), "trash");

    // A folder opened in the meantime, or by an earlier run, is kept.
    if (m_roots.isEmpty() || !m_folder.isEmpty())
        co_return;
    const std::optional<QString> saved = Preferences::instance().getString(QString::fromLatin1(kFolderKey));
    bool usable = false;
    if (saved && !saved->isEmpty()) {
        // The stored folder is used only if it lies inside a root of today and is still a folder.
        // Otherwise the first root is opened.
        const bool onRoot = std::any_of(m_roots.begin(), m_roots.end(),
                                        [&](const FileRoot& r) { return TrashPaths::inside(*saved, r.path); });
        if (onRoot) {
            // A gone drive can hang a status read: never on the UI thread.
            QCoro::Task<bool> there =
                offThread([path = *saved] { return TrashPaths::entity(path).isFolder(); });
            usable = co_await std::move(there);
            if (!self)
                co_return;
        }
    }
    // Asked again, because another folder may have been opened while the drive was being read.
    if (m_folder.isEmpty())
        co_await open(usable ? *saved : m_roots.first().path);
}

QCoro::Task<void> FilesView::open(QString path)
{
    // The part before the first wait runs at once in the caller. goUp(), goBack() and goForward()
    // rely on that: the m_cameFrom and m_walkingHistory they set are used up here before another
    // open() can take them.
    QPointer<FilesView> self(this);
    // Opening the same folder again, as reload() does, leaves the search and its results in place.
    if (path != m_folder && m_foundShown) {
        // Another folder ends the search, and the field is emptied with it.
        ++*m_searchPass;
        // A search still waiting for its delay would otherwise start in the new folder.
        m_searchTimer->stop();
        m_foundShown = false;
        m_searching = false;
        m_model->setFoundBelow(std::nullopt);
        Q_EMIT clearQueryRequested();
    }
    // A step back or forward is already in the history; visiting it again would add a second
    // entry.
    if (!std::exchange(m_walkingHistory, false))
        m_history.visit(path);
    const QString cameFrom = std::exchange(m_cameFrom, QString());
    // m_folder changes before the listing is there and serves as the mark of the newest open: a
    // slower listing of another folder finds a different path and gives up.
    m_folder = path;
    m_loading = true;
    // Ticks are paths of the rows shown so far and must not carry over to another folder's
    // actions.
    m_model->setTicked({});
    refreshChrome();

    const FolderListing listing = co_await FileBrowser::list(path);
    if (!self || m_folder != path)
        co_return;
    m_treeState.remember(listing);

    // Sorting a big folder is done off the UI thread on a snapshot of the
    // folder totals it may sort by.
    ++m_arrangePass;
    // The sort is remembered, as the user can pick another one while the worker sorts by this one.
    const SortChoice choice = m_sort;
    QList<FileRow> listed = rowsOf(listing);
    QCoro::Task<QList<FileRow>> sorting = offThread(arranging(listed, choice, folderBytes(listed)));
    QList<FileRow> rows = co_await std::move(sorting);
    if (!self || m_folder != path)
        co_return;
    // Kept even when results are on screen, because showEntries() puts these rows back when the
    // search ends.
    m_entries = rows;
    m_listError = listing.error;
    m_loading = false;
    if (!m_foundShown) { // results on screen keep their rows until the search runs again
        m_model->setRows(std::move(rows));
        // A rearrange() called during loading could only order the old rows, so the new ones are
        // ordered again by the current choice.
        if (choice != m_sort) // the sort changed while sorting
            rearrange();
        m_list->scrollToTop();
        m_list->fitRows(m_folder);
        // The keyboard starts on the folder just left, else on the first row.
        int current = 0;
        // Going up from /a/b puts the keyboard on the row of /a/b. If that row is not there, or
        // this was not a step up, row 0 stays chosen.
        for (int i = 0; !cameFrom.isEmpty() && i < m_model->rowCount(); ++i)
            if (m_model->rows().at(i).path() == cameFrom)
                current = i;
        if (m_model->rowCount() > 0) {
            m_list->setCurrentIndex(m_model->index(current));
            m_list->scrollTo(m_model->index(current));
        }
        // Keyboard first: with the focus nowhere yet, the rows take it.
        if (!QApplication::focusWidget() && m_list->isVisible())
            m_list->setFocus(Qt::OtherFocusReason);
    }
    refreshChrome();
    refreshStatus();

    QStringList folders;
    folders.reserve(listing.folders.size());
    for (const FileEntry& entry : listing.folders)
        folders.append(listing.pathOf(entry));
    // The sizing learns whether the order depends on sizes before it starts on the folders.
    m_sizing->setSortBySize(m_sort.by == SortBy::size);
    detach(m_sizing->sizeFolders(folders), "folder sizes");
    // start() reads this path the next time and begins there.
    Preferences::instance().setString(QString::fromLatin1(kFolderKey), path);
    Preferences::instance().logIfNotSaved(QStringLiteral("files place"), path);
    detach(reveal(path), "files");
}

QCoro::Task<void> FilesView::reload()
{
    if (m_folder.isEmpty())
        co_return;
    // The cached children and the settled totals go first, so that open() works from fresh ones.
    m_treeState.forget(m_folder);
    m_sizing->forgetSettled();
    QPointer<FilesView> self(this);
    co_await open(m_folder);
    if (!self)
        co_return;
    const QString needle = FileSearch::needleOf(m_query);
    // open() keeps m_foundShown for the same folder but leaves the results alone, so the search
    // has to run again to renew them.
    if (m_foundShown && !needle.isEmpty())
        co_await search(needle);
}

// ------------------------------------------------------------------ search

void FilesView::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    searchSoon();
}

void FilesView::searchSoon()
{
    // Each change restarts the wait, so "a" quickly followed by "b" gives one walk for "ab" and
    // none for "a".
    m_searchTimer->stop();
    if (!FileSearch::needleOf(m_query).isEmpty()) {
        m_searchTimer->start();
        return;
    }
    // An emptied field takes effect at once. The new number stops a running walk and keeps its
    // outcome from being shown.
    ++*m_searchPass;
    endSearch();
}

void FilesView::endSearch()
{
    const bool wasShown = m_foundShown;
    m_foundShown = false;
    m_searching = false;
    m_model->setFoundBelow(std::nullopt);
    m_model->setTicked({});
    // Rows are put back only if results had replaced them; otherwise the model already holds the
    // folder's rows.
    if (wasShown)
        showEntries();
    refreshChrome();
}

void FilesView::showEntries()
{
    m_model->setRows(m_entries);
    // m_entries keeps the order it was opened with, since sorting changes only the model, so the
    // current order has to be applied again.
    rearrange();
    m_list->fitRows(m_folder);
}

QCoro::Task<void> FilesView::search(QString needle)
{
    if (m_folder.isEmpty())
        co_return;
    QPointer<FilesView> self(this);
    // This search's number. Any later search, emptied field or change of folder raises the shared
    // counter, and the walk then no longer matches.
    const int n = ++*m_searchPass;
    m_searching = true;
    m_foundShown = true;
    m_model->setTicked({});
    // The old rows go before the walk starts, so folder rows are never taken for results.
    m_model->setRows({});
    m_model->setFoundBelow(m_folder);
    refreshChrome();

    const bool hide = FilesSettings::instance().hideHidden();
    // The walk gets copies of the folder, needle and setting and reads nothing from the view,
    // which may change or go away meanwhile.
    QCoro::Task<FileSearch::Outcome> walking =
        offThread([folder = m_folder, needle, hide, pass = m_searchPass, n] {
            return FileSearch::walk(folder, needle, hide, *pass, n);
        });
    FileSearch::Outcome outcome = co_await std::move(walking);
    // A newer search, an emptied field or another folder owns the view now.
    if (!self || outcome.stopped || n != *m_searchPass)
        co_return;
    // An order still being worked out for earlier rows must not replace the results.
    ++m_arrangePass;
    m_model->setRows(FilesSort::arranged(std::move(outcome.found), m_sort,
                                         [this](const QString& f) { return m_sizing->sortSize(f); }));
    m_searching = false;
    m_list->scrollToTop();
    m_list->fitRows(m_folder);
    refreshChrome();

    // Results can lie at any depth, so their folders may not be among those open() asked sizes
    // for.
    QStringList folders;
    for (const FileRow& row : m_model->rows())
        if (row.entry.isFolder())
            folders.append(row.path());
    if (!folders.isEmpty())
        detach(m_sizing->sizeFolders(folders), "folder sizes");
}

QList<FileRow> FilesView::selection() const
{
    // Goes through the rows and not the set, so the result is in display order and holds only rows
    // that are in the model.
    QList<FileRow> out;
    const QSet<QString>& ticked = m_model->ticked();
    if (ticked.isEmpty())
        return out;
    for (const FileRow& row : m_model->rows())
        if (ticked.contains(row.path()))
            out.append(row);
    return out;
}

void FilesView::refreshFromOutside()
{
    m_treeState.children.clear();
    detach(reload(), "files");
}

QCoro::Task<void> FilesView::reveal(QString path)
{
    QPointer<FilesView> self(this);
    // Each folder on the way to the path is marked open, and only those without cached children
    // are listed, so a step within a known part of the tree reads nothing.
    for (const QString& folder : FolderTreeRows::revealChain(path, m_roots)) {
        m_treeState.expanded.insert(folder);
        if (m_treeState.children.contains(folder))
            continue;
        const FolderListing listing = co_await FileBrowser::list(folder);
        if (!self)
            co_return;
        m_treeState.remember(listing);
    }
    // m_folder and not path: if the user moved on during the listing, the tree still selects the
    // folder that is open now.
    m_main->tree()->setSelected(m_folder);
    m_main->tree()->rebuild();
    m_main->tree()->bringIntoView(m_folder);
}

QCoro::Task<void> FilesView::showFile(QString path)
{
    QPointer<FilesView> self(this);
    const QString folder = TrashPaths::parentOf(path);
    if (folder != m_folder || m_foundShown) {
        QCoro::Task<void> opening = open(folder);
        co_await std::move(opening);
        if (!self)
            co_return;
    }
    const QList<FileRow>& rows = m_model->rows();
    for (int row = 0; row < rows.size(); ++row) {
        // If the file has no row, the loop ends without a change to ticks or current row.
        if (rows.at(row).path() != path)
            continue;
        m_model->setTicked({path});
        const QModelIndex index = m_model->index(row);
        m_list->setCurrentIndex(index);
        m_list->scrollTo(index);
        break;
    }
}

void FilesView::goUp()
{
    // Keys and signals can reach this when there is no parent to open, so it checks for itself.
    if (!canGoUp())
        return;
    // Set before open(), which uses it to put the keyboard on the folder just left.
    m_cameFrom = m_folder;
    detach(open(TrashPaths::parentOf(m_folder)), "files");
}

QCoro::Task<void> FilesView::dropFiles(QStringList paths, QString folder,
                                       Qt::KeyboardModifiers modifiers, bool fromThisApp)
{
    QPointer<FilesView> self(this);
    // Comparing drives reads the disk, so it is done off the UI thread; the answer, the keys held
    // and the source together decide between a move and a copy.
    QCoro::Task<bool> probing =
        offThread([paths, folder] { return FilesDrops::sameDrive(paths, folder); });
    const bool sameDrive = co_await std::move(probing);
    if (!self)
        co_return;
    const bool move =
        FilesDrops::choose(modifiers, fromThisApp, sameDrive) == FilesDrops::Kind::move;
    co_await m_actions->transfer(paths, folder, move);
}

void FilesView::goBack()
{
    if (const std::optional<QString> folder = m_history.back()) {
        // Set only when there is a folder to go to. Left on at the end of the history, it would
        // keep the next ordinary open() out of the history.
        m_walkingHistory = true;
        detach(open(*folder), "files");
    }
}

void FilesView::goForward()
{
    if (const std::optional<QString> folder = m_history.forward()) {
        m_walkingHistory = true;
        detach(open(*folder), "files");
    }
}

void FilesView::mousePressEvent(QMouseEvent* event)
{
    // Presses no control inside took: the side buttons walk the folders visited.
    if (event->button() == Qt::BackButton)
        goBack();
    else if (event->button() == Qt::ForwardButton)
        goForward();
    else
        QWidget::mousePressEvent(event);
}

void FilesView::tickAll()
{
    QSet<QString> all;
    // Ticks what is shown: during a search that is the results, not the whole folder.
    for (const FileRow& row : m_model->rows())
        all.insert(row.path());
    m_model->setTicked(std::move(all));
}

void FilesView::tapRow(int row, bool onTickBox)
{
    // The row number comes from the list and is checked before it is used as an index.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Once one row is ticked, a tap anywhere on a row ticks or unticks it; with none ticked, a tap
    // beside the box opens the row.
    if (onTickBox || !m_model->ticked().isEmpty()) {
        m_model->toggleTick(row);
        return;
    }
    const FileRow& tapped = m_model->rows().at(row);
    if (tapped.entry.isFolder())
        detach(open(tapped.path()), "files");
    else
        detach(m_actions->openFile(tapped), "files");
}

// ----------------------------------------------------------------- sorting

void FilesView::loadSort()
{
    Preferences& prefs = Preferences::instance();
    // With nothing stored the sort is by name, ascending.
    m_sort.by = FilesSort::fromKeyName(prefs.getString(QString::fromLatin1(FilesSort::kSortByKey)).value_or(QString()));
    m_sort.descending = prefs.getBool(QString::fromLatin1(FilesSort::kDescendingKey)).value_or(false);
    m_sizing->setSortBySize(m_sort.by == SortBy::size);
    m_header->showSort(m_sort);
}

void FilesView::saveSort()
{
    Preferences& prefs = Preferences::instance();
    prefs.setString(QString::fromLatin1(FilesSort::kSortByKey), FilesSort::keyName(m_sort.by));
    prefs.setBool(QString::fromLatin1(FilesSort::kDescendingKey), m_sort.descending);
}

void FilesView::setSort(SortBy key)
{
    // m_sort changes first because the calls below read it. From name, picking size starts with
    // the largest; picking size again flips to the smallest first.
    m_sort = FilesSort::choose(m_sort, key);
    m_sizing->setSortBySize(m_sort.by == SortBy::size);
    rearrange();
    m_header->showSort(m_sort);
    saveSort();
}

QHash<QString, qint64> FilesView::folderBytes(const QList<FileRow>& rows) const
{
    QHash<QString, qint64> bytes;
    // Other sort keys do not need sizes, so the snapshot stays empty. It reads m_sizing and so
    // belongs on the UI thread, before the work is handed over.
    if (m_sort.by == SortBy::size)
        for (const FileRow& row : rows)
            if (row.entry.isFolder())
                bytes.insert(row.path(), m_sizing->sortSize(row.path()));
    return bytes;
}

void FilesView::rearrange()
{
    // The number goes up for small lists too, so a slower sort started earlier cannot overwrite
    // the order set here.
    const int pass = ++m_arrangePass;
    // Below kSortAtOnce rows the model sorts on the spot; larger lists go to a worker on a
    // snapshot, and the old order stays visible until the result arrives.
    if (m_model->rowCount() < kSortAtOnce) {
        m_model->rearrange(m_sort);
        return;
    }
    offThreadThen(
        this, arranging(m_model->rows(), m_sort, folderBytes(m_model->rows())),
        [this, pass, folder = m_folder](QList<FileRow> rows) {
            // A newer order, another open or a reload makes this one stale.
            if (pass != m_arrangePass || folder != m_folder || m_loading)
                return;
            m_model->reorder(std::move(rows));
        },
        QStringLiteral("files sort"));
}

void FilesView::chooseSort()
{
    // The view is passed as a parameter and not captured: parameters are kept in the coroutine for
    // its whole life, while captures would go with the lambda when this function returns.
    auto ask = [](QPointer<FilesView> self) -> QCoro::Task<void> {
        std::vector<NorvoMenuRow> rows;
        for (SortBy key : FilesSort::kAll) {
            QString label = FilesSort::menuLabel(key);
            // The key in use shows its direction, "↓" for descending and "↑" for ascending.
            if (key == self->m_sort.by)
                label += self->m_sort.descending ? QStringLiteral(" ↓") : QStringLiteral(" ↑");
            // The key's number is the item's id, and the picked id is turned back into a SortBy
            // below.
            rows.push_back(norvoIconMenuItem(int(key), FilesSort::icon(key), label, FilesSort::colour(key)));
        }
        const QWidget* chip = self->m_header->sortChip();
        const QRect anchor(chip->mapToGlobal(QPoint(0, 0)), chip->size());
        const QVariant picked = co_await norvoMenu(self, anchor, std::move(rows));
        // The view may be gone by the time the menu closes, and an invalid value means nothing was
        // picked, so the sort stays.
        if (self && picked.isValid())
            self->setSort(static_cast<SortBy>(picked.toInt()));
    };
    detach(ask(QPointer<FilesView>(this)), "files sort");
}

} // namespace norvo
