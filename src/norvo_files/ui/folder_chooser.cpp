#include "norvo_files/ui/folder_chooser.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVBoxLayout>

#include "norvo_files/ui/folder_tree.h"
#include "norvo_trash/services/trash_paths.h"
#include "norvo_ui/controls/elided_label.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_dialogs.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"
#include "platform/debug_log.h"
#include "platform/detach.h"
#include "platform/file_system_error.h"

namespace norvo {

namespace {

// Enough for a few rows of the tree over the line: below it the dialog
// scrolls instead.
constexpr int kContentMinHeight = 160;
constexpr int kLineGap = 8;

enum ActionIndex { kNewFolderAction, kCancelAction, kOkAction };

/** @brief The tree over the "To: " line: it asks for a square, and takes less in a short window. */
class ChooserContent : public QWidget
{
public:
    ChooserContent() { setObjectName(QStringLiteral("folderChooserContent")); }

    QSize sizeHint() const override
    {
        return {FolderChooser::kContentSide, FolderChooser::kContentSide};
    }
    QSize minimumSizeHint() const override { return {0, kContentMinHeight}; }
    // Its height never depends on its width; the dialog asks it for one.
    bool hasHeightForWidth() const override { return false; }
};

} // namespace

FolderChooser::FolderChooser(QList<FileRoot> roots, QString start, const QString& okLabel,
                             const QString& title, QWidget* parent)
    : NorvoDialogFrame(QString(), title, new ChooserContent, actionsFor(this, okLabel), parent),
      m_roots(std::move(roots)), m_to(std::move(start))
{
    setObjectName(QStringLiteral("folderChooser"));
    auto* column = new QVBoxLayout(content());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kLineGap);

    m_tree = new FolderTree(m_state, content());
    m_tree->setRoots(m_roots);
    column->addWidget(m_tree, 1);
    connect(m_tree, &FolderTree::selectRequested, this, &FolderChooser::setChosen);

    auto* toLine = new ElidedLabel(content());
    // Cut to the dialog's width: a long folder name never widens it.
    toLine->setZeroWidthHint(true);
    toLine->setObjectName(QStringLiteral("folderChooserTo"));
    m_toLine = toLine;
    column->addWidget(m_toLine);
    refresh();
}

std::vector<NorvoDialogButton> FolderChooser::actionsFor(FolderChooser* chooser,
                                                         const QString& okLabel)
{
    NorvoDialogButton newFolder;
    newFolder.label = QStringLiteral("New folder");
    newFolder.icon = QStringLiteral("create_new_folder");
    newFolder.onPressed = [chooser] { detach(chooser->newFolder(), "files"); };
    NorvoDialogButton cancel;
    cancel.label = QStringLiteral("Cancel");
    NorvoDialogButton ok;
    ok.label = okLabel;
    ok.look = NorvoDialogButton::Look::pop;
    ok.onPressed = [chooser] { chooser->confirm(); };
    return {newFolder, cancel, ok};
}

QCoro::Task<QString> FolderChooser::choose(QWidget* context, QList<FileRoot> roots, QString start,
                                           QString okLabel, QString title)
{
    NorvoDialogOptions options;
    options.builder = [roots, start, okLabel, title] {
        return new FolderChooser(roots, start, okLabel, title);
    };
    QCoro::Task<QVariant> asking = norvoDialog(context, std::move(options));
    const QVariant answer = co_await std::move(asking);
    co_return answer.toString();
}

QAbstractButton* FolderChooser::newFolderButton() const
{
    return actions()->buttons().at(kNewFolderAction);
}

QAbstractButton* FolderChooser::cancelButton() const
{
    return actions()->buttons().at(kCancelAction);
}

QAbstractButton* FolderChooser::okButton() const
{
    return actions()->buttons().at(kOkAction);
}

void FolderChooser::confirm()
{
    if (!m_to.isEmpty())
        closeNorvoRoute(this, m_to);
}

void FolderChooser::setChosen(const QString& path)
{
    m_to = path;
    refresh();
}

void FolderChooser::refresh()
{
    const bool chosen = !m_to.isEmpty();
    const QString to = chosen ? QStringLiteral("To: ") + TrashPaths::nameOf(m_to)
                              : QStringLiteral("Choose a folder");
    // The whole line stays readable as a tip when it is cut short.
    m_toLine->setText(to);
    m_toLine->setToolTip(to);
    newFolderButton()->setEnabled(chosen);
    okButton()->setEnabled(chosen);
    m_tree->setSelected(m_to);
    m_tree->rebuild();
}

QCoro::Task<void> FolderChooser::newFolder()
{
    if (m_to.isEmpty())
        co_return;
    QPointer<FolderChooser> self(this);
    const QString parent = m_to;
    AskTextOptions options;
    options.initial = QStringLiteral("New folder");
    const std::optional<QString> answer =
        co_await askText(this, QStringLiteral("Make it"), QStringLiteral("New folder"), options);
    if (!self)
        co_return;
    // The question took the keyboard with it: Enter and Escape are the
    // chooser's again.
    m_tree->setFocus();
    if (!answer || answer->isEmpty())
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
    m_state.forget(parent);
    m_state.expanded.insert(parent);
    const FolderListing listing = co_await FileBrowser::list(parent);
    if (!self)
        co_return;
    m_state.remember(listing);
    setChosen(made);
}

} // namespace norvo
