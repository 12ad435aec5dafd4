/*
 * Asks for a destination folder on a page of its own and hands the answer back through the route
 * it sits on. choose() pushes the page and waits; a tap in the tree goes through setChosen() to
 * refresh(), which brings the line, the buttons and the tree in step with m_to. Closing with m_to
 * answers with that path, while cancelling leaves choose() with an empty string. newFolder() makes
 * a folder inside the chosen one and then chooses it, so the user can confirm at once.
 */
#include "norvo_files/ui/folder_chooser_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "norvo_files/ui/folder_tree.h"
#include "norvo_trash/services/trash_paths.h"
#include "norvo_ui/controls/elided_label.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"
#include "platform/detach.h"
#include "platform/file_system_error.h"

namespace norvo {

FolderChooserPage::FolderChooserPage(QList<FileRoot> roots, QString start, QString okLabel,
                                     QString title, QWidget* parent)
    : QWidget(parent), m_roots(std::move(roots)), m_to(std::move(start))
{
    setObjectName(QStringLiteral("folderChooser"));
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("folderChooserTitle"));
    heading->setFont(ThemeController::current().text.titleLarge.font());
    column->addWidget(heading);

    // The tree works on m_state by reference, so what newFolder() changes there shows at the
    // tree's next rebuild.
    m_tree = new FolderTree(m_state, this);
    m_tree->setRoots(m_roots);
    m_tree->setMinimumSize(420, 420);
    column->addWidget(m_tree, 1);
    connect(m_tree, &FolderTree::selectRequested, this, &FolderChooserPage::setChosen);

    auto* toLine = new ElidedLabel(this);
    // Cut to the page's width: a long folder name never widens the page.
    toLine->setZeroWidthHint(true);
    toLine->setObjectName(QStringLiteral("folderChooserTo"));
    m_toLine = toLine;
    column->addWidget(m_toLine);

    auto* buttons = new QHBoxLayout();
    m_newFolder = new QPushButton(QStringLiteral("New folder"), this);
    m_newFolder->setIcon(IconFont::icon(QStringLiteral("create_new_folder"),
                                        ThemeController::current().scheme.primary, 18));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_ok = new QPushButton(okLabel, this);
    m_ok->setObjectName(QStringLiteral("folderChooserOk"));
    m_ok->setDefault(true);
    buttons->addWidget(m_newFolder);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] { closeNorvoRoute(this); });
    // An empty path would read as a cancelled question in choose(), so the page stays open instead
    // of closing with one.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (!m_to.isEmpty())
            closeNorvoRoute(this, m_to);
    });
    connect(m_newFolder, &QPushButton::clicked, this, [this] { detach(newFolder(), "files"); });
    // Comes last because refresh() touches the tree, the line and both buttons. A non-empty start
    // folder enables them from the beginning.
    refresh();
}

// The arguments come by value because the coroutine outlives the call that started it. `context`
// is used only before the first wait.
QCoro::Task<QString> FolderChooserPage::choose(QWidget* context, QList<FileRoot> roots,
                                               QString start, QString okLabel, QString title)
{
    Navigator* navigator = topLevelNavigatorOf(context);
    if (!navigator)
        co_return QString();
    auto route = std::make_unique<Route>(
        Route::Kind::page,
        [roots, start, okLabel, title] {
            return new FolderChooserPage(roots, start, okLabel, title);
        },
        Route::Settings{QStringLiteral("folderChooser"), {}});
    QCoro::Task<QVariant> waiting = navigator->pushAndWait(std::move(route));
    const QVariant answer = co_await std::move(waiting);
    // An invalid QVariant becomes an empty string here, the same answer as when there is no
    // navigator.
    co_return answer.toString();
}

void FolderChooserPage::setChosen(const QString& path)
{
    m_to = path;
    m_tree->setSelected(path);
    refresh();
}

void FolderChooserPage::refresh()
{
    const bool chosen = !m_to.isEmpty();
    const QString to = chosen ? QStringLiteral("To: ") + TrashPaths::nameOf(m_to)
                              : QStringLiteral("Choose a folder");
    // The whole line stays readable as a tip when it is cut short.
    m_toLine->setText(to);
    m_toLine->setToolTip(to);
    m_newFolder->setEnabled(chosen);
    m_ok->setEnabled(chosen);
    m_tree->setSelected(m_to);
    // setSelected() returns early when the path is unchanged, so this rebuild is what shows a
    // changed m_state in that case.
    m_tree->rebuild();
}

QCoro::Task<void> FolderChooserPage::newFolder()
{
    if (m_to.isEmpty())
        co_return;
    QPointer<FolderChooserPage> self(this);
    // Copied because another folder may be chosen while the coroutine waits; the new folder still
    // goes where the question was asked.
    const QString parent = m_to;
    AskTextOptions options;
    options.initial = QStringLiteral("New folder");
    const std::optional<QString> answer =
        co_await askText(this, QStringLiteral("Make it"), QStringLiteral("New folder"), options);
    // The page may be gone after each wait, so `self` is tested before a member is used again.
    if (!self || !answer || answer->isEmpty())
        co_return;
    QString made;
    try {
        made = co_await FileBrowser::newFolder(parent, *answer);
    } catch (const FileSystemError& e) {
        // The chooser stays as it was; the user can try another name.
        debugLog(QStringLiteral("files"), e.message() % QStringLiteral(" ") % e.path());
        co_return;
    }
    if (!self)
        co_return;
    // The listing remembered for the parent predates the new folder, so it is dropped and read
    // afresh, with the parent marked open.
    m_state.forget(parent);
    m_state.expanded.insert(parent);
    const FolderListing listing = co_await FileBrowser::list(parent);
    if (!self)
        co_return;
    m_state.remember(listing);
    // Must follow remember(): setChosen() rebuilds the rows from m_state, and the new folder has
    // no row until the fresh listing is there.
    setChosen(made);
}

} // namespace norvo
