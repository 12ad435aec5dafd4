#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "norvo_files/services/file_browser.h"
#include "norvo_files/ui/files_sort.h"
#include "norvo_files/ui/folder_history.h"
#include "norvo_files/ui/folder_tree_state.h"

class QLabel;
class QProgressBar;
class QShortcut;
class QStackedWidget;
class QTimer;

namespace norvo {

class AccessPage;
class FileActions;
class FileMediaEdits;
class FilesHeader;
class FilesKeys;
class FilesModel;
class FilesToolbar;
class FolderSizing;
class PanesBox;
class RowsList;

/**
 * @brief The Files tab: one open folder as a list of rows with a header,
 * a toolbar and status lines, beside an optional folder tree.
 *
 * It owns the state its parts share: the open folder, its rows and their
 * order, the ticks, the folder tree's state and the background sizing of the
 * listed folders. The home page hands it the search text and the left-pane
 * switch, and hears back through showTreeRequested and clearQueryRequested.
 */
class FilesView : public QWidget
{
    Q_OBJECT
public:
    static constexpr const char* kFolderKey = "norvo_files.view.folder";
    // Up to this many rows are re-sorted on the spot; more are sorted off the UI thread.
    static constexpr int kSortAtOnce = 5000;

    explicit FilesView(bool showTree = true, QWidget* parent = nullptr);
    ~FilesView() override;

    // What the home page passes in.
    void setShowTree(bool show);
    bool showTree() const;
    // A changed text starts a search 300 ms after the last change; an empty one ends it.
    void setQuery(const QString& query);
    // Something outside changed the disk (the Trash put items back): read again.
    void refreshFromOutside();

    std::optional<bool> allowed() const { return m_allowed; }
    const QList<FileRoot>& roots() const { return m_roots; }
    QString folder() const { return m_folder; }
    // The system's message when the open folder could not be read; empty when it was.
    QString listError() const { return m_listError; }
    bool isLoading() const { return m_loading; }
    SortChoice sortChoice() const { return m_sort; }
    std::optional<double> treeShare() const;
    FilesModel* model() const { return m_model; }
    FolderTreeState& treeState() { return m_treeState; }
    FolderSizing& sizing() const { return *m_sizing; }
    FileActions& actions() const { return *m_actions; }
    // "Edit video" and "Edit photo".
    FileMediaEdits& mediaEdits() const { return *m_mediaEdits; }
    // The ticked rows among those on screen (search results when shown), in row order.
    QList<FileRow> selection() const;
    // Search results are on screen instead of the folder's rows.
    bool showsFound() const { return m_foundShown; }
    bool isSearching() const { return m_searching; }
    bool canGoUp() const;
    // The header's title: the root's label for a root, else the folder's name.
    QString title() const;
    // The width the rows are laid out at (0 before anything is measured).
    int rowsWidth() const;
    int treeWidth() const;

    QCoro::Task<void> start();
    QCoro::Task<void> open(QString path);
    QCoro::Task<void> reload();
    QCoro::Task<void> reveal(QString path);
    // Opens the file's folder when another is open and makes the file the
    // only ticked row, scrolled into view.
    QCoro::Task<void> showFile(QString path);
    void setSort(SortBy key);
    void goUp();
    // The folders visited in this view, walked by the mouse's side buttons and Alt+Left/Right.
    void goBack();
    void goForward();
    const FolderHistory& history() const { return m_history; }
    FilesKeys& keys() const { return *m_keys; }
    // The small line under the title: the open folder's item count and its drive's free space.
    QString statusLine() const;
    void tickAll();
    // Taps on a row as the list reports them: on the tick box or elsewhere.
    void tapRow(int row, bool onTickBox);
    // Files dropped on `folder`: moved on the same drive, else copied, the
    // keys held and where they come from deciding first.
    QCoro::Task<void> dropFiles(QStringList paths, QString folder, Qt::KeyboardModifiers modifiers,
                                bool fromThisApp);
    // Runs a search for `needle` (trimmed, lower case) below the open folder now.
    QCoro::Task<void> search(QString needle);

Q_SIGNALS:
    void showTreeRequested(bool show);
    void clearQueryRequested();
    // Ctrl+F or "/": the cursor belongs in the search field.
    void searchRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    PanesBox* buildMain(bool showTree);
    void showPage();
    void refreshChrome();
    void refreshIcons();
    void loadSort();
    void saveSort();
    void chooseSort();
    void rearrange();
    QHash<QString, qint64> folderBytes(const QList<FileRow>& rows) const;
    void searchSoon();
    void endSearch();
    void showEntries();
    void refreshStatus();

    // Home page arguments
    QString m_query;

    // State
    std::optional<bool> m_allowed;
    QList<FileRoot> m_roots;
    QString m_folder;
    bool m_loading = false;
    SortChoice m_sort;
    FolderTreeState m_treeState;
    int m_arrangePass = 0; // a newer arrangement makes an older one's result stale

    // The open folder's rows, kept while search results are on screen.
    QList<FileRow> m_entries;
    // The system's message when the open folder could not be read.
    QString m_listError;
    bool m_foundShown = false;
    bool m_searching = false;
    // Shared with the walk's thread: a search whose number is no longer
    // current stops before the next entry it would look at.
    std::shared_ptr<std::atomic<int>> m_searchPass = std::make_shared<std::atomic<int>>(0);
    QTimer* m_searchTimer = nullptr;

    FolderSizing* m_sizing;
    FilesModel* m_model;
    FileActions* m_actions = nullptr;
    FileMediaEdits* m_mediaEdits = nullptr;
    FilesKeys* m_keys = nullptr;
    FolderHistory m_history;
    // A folder opened by back or forward is no new visit.
    bool m_walkingHistory = false;
    // The folder just left by "Up a folder": its row becomes the current one.
    QString m_cameFrom;
    std::optional<qint64> m_freeBytes;

    // Widgets
    QStackedWidget* m_pages = nullptr;
    AccessPage* m_access = nullptr;
    PanesBox* m_main = nullptr;
    FilesHeader* m_header = nullptr;
    FilesToolbar* m_toolbar = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_ticked = nullptr;
    QProgressBar* m_progress = nullptr;
    QProgressBar* m_busyBar = nullptr;
    QLabel* m_busyText = nullptr;
    QLabel* m_caption = nullptr;
    QStackedWidget* m_rowsOrEmpty = nullptr;
    RowsList* m_list = nullptr;
    QLabel* m_empty = nullptr;
    QShortcut* m_upKey = nullptr;
};

} // namespace norvo
