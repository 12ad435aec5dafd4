/*
 * Carries out what the user asks of the listed items: delete, rename, copy, move, make, share,
 * open and show information. An action takes its items from the view or the caller, awaits the
 * disk work or a dialog, and reports through say or did. Actions that can be taken back hand did a
 * Step with an undo function, and undoLast runs the newest one. m_busy holds the progress text and
 * also turns away a second long action. The view can go away during a wait, so the coroutines hold
 * a QPointer to this object and test it before they touch members again.
 */
#include "norvo_files/ui/file_actions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "norvo/services/service_registry.h"
#include "norvo/services/share.h"
#include "norvo/services/url_launcher.h"
#include "norvo_files/services/folder_sizing.h"
#include "norvo_files/ui/files_text.h"
#include "norvo_files/ui/files_view.h"
#include "norvo_files/ui/folder_chooser.h"
#include "norvo_trash/services/trash.h"
#include "norvo_trash/services/trash_paths.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/dialogs/norvo_dialogs.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"
#include "platform/detach.h"
#include "platform/file_system_error.h"
#include "platform/off_thread.h"
#include "platform/time_format.h"

namespace norvo {

namespace {

const QString kSlashRefused = QStringLiteral("A name cannot hold / or \\.");
const QString kDotsRefused = QStringLiteral("A name cannot be \".\" or \"..\".");

QString items(qsizetype n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" item") : QStringLiteral(" items"));
}

QString quoted(const QString& name)
{
    return QStringLiteral("\"") + name + QStringLiteral("\"");
}

// Adds the path to the system's reason, so the user can see which of several items stopped the
// work.
QString stopped(const FileSystemError& e)
{
    return QStringLiteral("Stopped: ") + e.message() + QStringLiteral(" ") + e.path();
}

// Why a name typed for a new or renamed item cannot be used, if it cannot:
// a separator would reach into another folder, and "." and ".." name the
// folder itself and its parent.
std::optional<QString> nameRefusal(const QString& name)
{
    // A backslash is refused as well, although Linux file systems accept it in a name. An empty
    // name passes this test; the callers treat an empty answer as nothing to do.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return kSlashRefused;
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return kDotsRefused;
    return std::nullopt;
}

// Renames without ever replacing what is at `to`: the kernel refuses when
// the name is taken, so nothing that appeared since the check is lost.
void renameNoReplace(const QString& from, const QString& to)
{
    // Named variables, because the pointers from constData() must stay valid through the system
    // calls below.
    const QByteArray a = TrashPaths::toNative(from);
    const QByteArray b = TrashPaths::toNative(to);
#ifdef SYS_renameat2
    if (::syscall(SYS_renameat2, AT_FDCWD, a.constData(), AT_FDCWD, b.constData(),
                  1 /* RENAME_NOREPLACE */) == 0)
        return;
    // These two codes mean that the exclusive rename is not supported here, so the code goes on to
    // the fallback. Other errors are final, and EEXIST keeps its number in the exception so that
    // rename() can word it as a taken name.
    if (errno != EINVAL && errno != ENOSYS)
        throw FileSystemError(QString::fromLocal8Bit(std::strerror(errno)), from, errno);
#endif
    // A file system without the exclusive rename: a hard link claims the new
    // name exclusively for files; folders fall back to a checked rename.
    struct stat st;
    // lstat looks at the link itself, so a link whose target is gone also counts as taken. The
    // error carries EEXIST like the kernel's own refusal, and the caller needs one test for both.
    if (::lstat(b.constData(), &st) == 0)
        throw FileSystemError(QString::fromLocal8Bit(std::strerror(EEXIST)), to, EEXIST);
    if (::rename(a.constData(), b.constData()) != 0)
        throw FileSystemError(QString::fromLocal8Bit(std::strerror(errno)), from, errno);
}

} // namespace

// Made a child of the view, so Qt deletes this object along with it, possibly while one of its
// coroutines is waiting.
FileActions::FileActions(FilesView& view) : QObject(&view), m_view(&view) {}

// Text marks an action as running and std::nullopt ends it. Deleting, transferring, undoing and
// showing information all return at once while a text is set, so a path that forgets to clear it
// would block them.
void FileActions::setBusy(std::optional<QString> text)
{
    m_busy = std::move(text);
    Q_EMIT changed();
}

bool FileActions::onScreen() const
{
    return m_view && m_view->isVisible();
}

// Drops the text when the view is hidden or gone; nothing is kept to be shown later.
void FileActions::say(const QString& text)
{
    if (onScreen())
        NotificationBar::show(m_view, text);
}

// Records a finished step and offers to undo it. The optional message replaces the step's text in
// the bar alone: if a delete stops after two items, the bar shows the failure, while a later undo
// still reports "Undone: Moved 2 items to the Trash."
void FileActions::did(Step step, std::optional<QString> message)
{
    // Read before the step is moved into the list, which would leave its message unspecified.
    const QString text = message.value_or(step.message);
    m_steps.append(std::move(step));
    // Past the limit the oldest step is dropped, and with it the chance to undo it.
    while (m_steps.size() > kMaxSteps)
        m_steps.removeFirst();
    Q_EMIT changed();
    if (onScreen()) {
        // The bar keeps this callback after did() has returned, so it holds a guarded pointer.
        // Pressing the button runs undoLast, which takes the newest step at that moment.
        QPointer<FileActions> self(this);
        NotificationBar::show(m_view, text, NotificationAction{[self] {
                                  if (self)
                                      detach(self->undoLast(), "files");
                              }});
    }
}

// Gives the end of the part to preselect, so that typing replaces the name and keeps the
// extension. "report.txt" gives 6 and "archive.tar.gz" gives 11. A dot in first place starts no
// extension, so ".bashrc" gives 7, its whole length.
int FileActions::nameSelectionEnd(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? int(dot) : int(name.size());
}

// Goes by the name alone and does not look at the content: "photo.jpg" becomes "JPG file", while
// "README" and ".profile" are plain "File".
QString FileActions::kindOf(const QString& name, bool folder)
{
    if (folder)
        return QStringLiteral("Folder");
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return QStringLiteral("File");
    return name.mid(dot + 1).toUpper() + QStringLiteral(" file");
}

// Returns no value when the dialog gave none. Spaces alone become an empty string, so callers must
// test for both.
QCoro::Task<std::optional<QString>> FileActions::askName(QString title, QString initial,
                                                         QString okLabel)
{
    AskTextOptions options;
    options.label = QStringLiteral("Name");
    options.initial = initial;
    options.selectTo = nameSelectionEnd(initial);
    options.validate = nameRefusal;
    std::optional<QString> answer = co_await askText(m_view, okLabel, title, options);
    // The trimming comes after the dialog's check, so the returned text can differ from the one
    // that was checked.
    if (answer)
        *answer = answer->trimmed();
    co_return answer;
}

// ------------------------------------------------------------------ delete

QCoro::Task<void> FileActions::deleteTicked()
{
    if (!m_view)
        co_return;
    co_await deleteRows(m_view->selection());
}

// Does nothing for an empty list or while another action is busy. A FileSystemError ends the loop
// but not the method: what was already moved still gets its undo step, and the view is reloaded
// either way.
QCoro::Task<void> FileActions::deleteRows(QList<FileRow> selection)
{
    if (!m_view || m_busy || selection.isEmpty())
        co_return;
    QPointer<FileActions> self(this);
    // One item at a time, so that the items already in the Trash when a
    // later one fails can still be put back by "Undo".
    QList<TrashEntry> entries;
    std::optional<QString> failure;
    try {
        for (const FileRow& row : selection) {
            QCoro::Task<QList<TrashEntry>> putting =
                RecycleBin::instance().putAll({row.path()}, [self](const QString& name) {
                    // The callback may be called after this object is gone, hence the guarded
                    // pointer and not this.
                    if (self)
                        self->setBusy(QStringLiteral("Deleting ") + name + QStringLiteral("…"));
                });
            entries += co_await std::move(putting);
            if (!self)
                co_return;
        }
    } catch (const FileSystemError& e) {
        failure = stopped(e);
    } catch (...) {
        // The busy text must go before the exception leaves, or later actions would be turned
        // away.
        if (self)
            setBusy(std::nullopt);
        throw;
    }
    if (!self)
        co_return;
    // Cleared before did() shows the Undo button, since undoLast returns at once while something
    // is busy.
    setBusy(std::nullopt);
    if (!entries.isEmpty()) {
        const QString message =
            QStringLiteral("Moved ") + items(entries.size()) + QStringLiteral(" to the Trash.");
        // The step counts the entries that reached the Trash, not the rows asked for. With five
        // rows and a failure at the third, it says 2 items and its undo restores those two.
        did(Step{message,
                 [entries]() -> QCoro::Task<void> {
                     QCoro::Task<TrashOutcome> restoring = RecycleBin::instance().restore(entries);
                     const TrashOutcome outcome = co_await std::move(restoring);
                     // What stayed in the Trash is told, not counted away.
                     if (!outcome.failed.isEmpty()) {
                         const TrashFailure& first = outcome.failed.first();
                         QString message = QLatin1Char('"') + first.name + QStringLiteral("\" stays in the Trash: ") +
                                           first.message;
                         // With three failures the text names the first and adds "(and 2 others)";
                         // with two it adds "(and 1 other)", which is why the singular is chosen
                         // at a size of 2.
                         if (outcome.failed.size() > 1)
                             message += QStringLiteral(" (and ") + QString::number(outcome.failed.size() - 1) +
                                        QLatin1String(outcome.failed.size() == 2 ? " other)" : " others)");
                         // Thrown so that undoLast reports it as a failed undo. The path is empty
                         // because the message already names the item.
                         throw FileSystemError(message, QString());
                     }
                 }},
            failure);
    } else if (failure) {
        // Nothing reached the Trash, so there is no step to undo and the failure is just told.
        say(*failure);
    }
    if (m_view)
        co_await m_view->reload();
}

// -------------------------------------------------------------------- undo

QCoro::Task<void> FileActions::undoLast()
{
    if (m_steps.isEmpty() || m_busy || !m_view)
        co_return;
    QPointer<FileActions> self(this);
    // Taken off the list before the wait, so a failed undo is not offered again. The local copy
    // must live until the undo ends: the undo functions are coroutine lambdas, and their captures
    // live in the function object, not in the coroutine's frame.
    const Step step = m_steps.takeLast();
    setBusy(QStringLiteral("Undoing…"));
    try {
        co_await step.undo();
        if (self)
            say(QStringLiteral("Undone: ") + step.message);
    } catch (const FileSystemError& e) {
        // The path is added only when there is one, as a failed restore from the Trash puts the
        // item's name in the message.
        if (self)
            say(QStringLiteral("Could not undo: ") + e.message() +
                (e.path().isEmpty() ? QString() : QStringLiteral(" ") + e.path()));
    } catch (...) {
        if (self)
            setBusy(std::nullopt);
        throw;
    }
    if (!self || !m_view)
        co_return;
    setBusy(std::nullopt);
    // A step does not tell which folders it touched, so the children of the whole tree are
    // dropped. This happens after a failed undo too, because part of it may have been done.
    m_view->treeState().children.clear();
    co_await m_view->reload();
}

// ------------------------------------------------------------------ rename

QCoro::Task<void> FileActions::rename(std::optional<FileRow> given)
{
    if (!m_view)
        co_return;
    // Without a given row exactly one item must be selected; with none or several the call ends
    // silently.
    if (!given) {
        const QList<FileRow> selection = m_view->selection();
        if (selection.size() != 1)
            co_return;
        given = selection.first();
    }
    QPointer<FileActions> self(this);
    const QString oldPath = given->path();
    const QString oldName = TrashPaths::nameOf(oldPath);
    const std::optional<QString> answer =
        co_await askName(QStringLiteral("Rename"), oldName, QStringLiteral("Rename"));
    // A cancelled, empty or unchanged name ends the rename without a message.
    if (!self || !m_view || !answer || answer->isEmpty() || *answer == oldName)
        co_return;
    // Checked again because askName trims after the dialog's own check: " .." passes there and
    // becomes ".." here.
    if (const std::optional<QString> refusal = nameRefusal(*answer)) {
        say(*refusal);
        co_return;
    }
    const QString parent = TrashPaths::parentOf(oldPath);
    const QString newPath = TrashPaths::join(parent, *answer);
    // Taken also by a link whose target is gone: renaming over it would lose the link.
    QCoro::Task<bool> probing = offThread([newPath] {
        const QByteArray native = TrashPaths::toNative(newPath);
        struct stat st;
        return ::stat(native.constData(), &st) == 0 || ::lstat(native.constData(), &st) == 0;
    });
    const bool taken = co_await std::move(probing);
    if (!self || !m_view)
        co_return;
    // This early test gives a clear message in the usual case. The name can still be taken between
    // the probe and the rename, so the rename itself refuses as well.
    if (taken) {
        say(quoted(*answer) + QStringLiteral(" is already in this folder."));
        co_return;
    }
    try {
        QCoro::Task<void> renaming =
            offThread([oldPath, newPath] { renameNoReplace(oldPath, newPath); });
        co_await std::move(renaming);
        // Without the view there is nowhere to offer the undo; the rename on disk stays done.
        if (!self || !m_view)
            co_return;
        // The item stays in the same folder, so the parent is the one tree entry to forget, and
        // this comes before the reload.
        m_view->treeState().forget(parent);
        did(Step{QStringLiteral("Renamed ") + quoted(oldName) + QStringLiteral(" to ") +
                     quoted(*answer) + QStringLiteral("."),
                 [newPath, oldPath]() -> QCoro::Task<void> {
                     QCoro::Task<void> moving = TrashPaths::relocate(newPath, oldPath);
                     co_await std::move(moving);
                 }});
    } catch (const FileSystemError& e) {
        if (!self)
            co_return;
        // The name was taken after the probe, so the user reads the same sentence as if the probe
        // had found it.
        if (e.code() == EEXIST)
            say(quoted(*answer) + QStringLiteral(" is already in this folder."));
        else
            say(QStringLiteral("Could not rename: ") + e.message());
    }
    // Also reached after a failed rename, when the listing may no longer match the disk.
    if (self && m_view)
        co_await m_view->reload();
}

// ------------------------------------------------------------ copy and move

namespace {

// The copies still there go to the Trash; a copy removed by hand meanwhile is passed over.
QCoro::Task<void> toBin(QStringList paths)
{
    // Serves the undo of both copying and making an item. The existence checks touch the disk and
    // so run off the UI thread.
    QCoro::Task<QStringList> checking = offThread([paths] {
        QStringList there;
        for (const QString& p : paths)
            if (TrashPaths::entity(p).exists())
                there.append(p);
        return there;
    });
    const QStringList there = co_await std::move(checking);
    QCoro::Task<QList<TrashEntry>> putting = RecycleBin::instance().putAll(there);
    co_await std::move(putting);
}

} // namespace

QCoro::Task<void> FileActions::copyOrMove(bool move)
{
    if (!m_view || m_busy)
        co_return;
    // The selection and the folder are read before the chooser opens, so changes in the view
    // during the dialog do not alter what is transferred.
    const QList<FileRow> selection = m_view->selection();
    if (selection.isEmpty())
        co_return;
    QPointer<FileActions> self(this);
    const QString from = m_view->folder();
    const QString title = (move ? QStringLiteral("Move ") : QStringLiteral("Copy ")) +
                          items(selection.size()) + QStringLiteral(" to…");
    QCoro::Task<QString> asking = FolderChooser::choose(
        m_view, m_view->roots(), from,
        move ? QStringLiteral("Move here") : QStringLiteral("Copy here"), title);
    const QString to = co_await std::move(asking);
    if (!self || !m_view || to.isEmpty())
        co_return;
    // Refused here for a copy as well as a move, whereas transfer() itself lets a copy into the
    // same folder through.
    if (to == from) {
        say(QStringLiteral("That is the folder they are in."));
        co_return;
    }
    QStringList paths;
    for (const FileRow& row : selection)
        paths.append(row.path());
    co_await transfer(paths, to, move);
}

// Takes plain paths, so it does not depend on the selection, and repeats the busy and view checks
// because time may have passed in a dialog. Items that need no work are skipped, the rest are
// handled one by one, and the pairs of old and new path collected in done become the undo.
QCoro::Task<void> FileActions::transfer(QStringList paths, QString to, bool move)
{
    if (!m_view || m_busy || paths.isEmpty())
        co_return;
    QPointer<FileActions> self(this);
    // A move of items into the folder they are already in would only rename them.
    if (move && std::all_of(paths.begin(), paths.end(),
                            [&](const QString& p) { return TrashPaths::parentOf(p) == to; })) {
        say(QStringLiteral("That is the folder they are in."));
        co_return;
    }
    QCoro::Task<QList<TrashEntity>> reading = offThread([paths] {
        QList<TrashEntity> out;
        for (const QString& p : paths)
            out.append(TrashPaths::entity(p));
        return out;
    });
    const QList<TrashEntity> entities = co_await std::move(reading);
    if (!self || !m_view)
        co_return;

    // Item by item, so that what was done before a failure keeps its undo.
    FileBrowser::Moved done;
    int intoItself = 0;
    std::optional<QString> failure;
    const QString verb = move ? QStringLiteral("Moving ") : QStringLiteral("Copying ");
    auto onItem = [self, verb](const QString& name) {
        if (self)
            self->setBusy(verb + name + QStringLiteral("…"));
    };
    try {
        for (const TrashEntity& entity : entities) {
            // A folder cannot go below itself, as with /a sent to /a/b. It is counted and skipped
            // rather than treated as an error, so the other items still go.
            if (entity.isFolder() && TrashPaths::inside(to, entity.path)) {
                ++intoItself;
                continue;
            }
            // Reached when just some items are already there: moving /a/x and /b/y to /a leaves x
            // alone and moves y.
            if (move && TrashPaths::parentOf(entity.path) == to)
                continue;
            // One entity per call, so when a call throws, done still holds the pairs of the
            // earlier ones.
            QCoro::Task<FileBrowser::Moved> step = move ? FileBrowser::move({entity}, to, onItem)
                                                        : FileBrowser::copy({entity}, to, onItem);
            done += co_await std::move(step);
            // With this object gone there is no one to report to, so the remaining items are not
            // started.
            if (!self)
                co_return;
        }
    } catch (const FileSystemError& e) {
        failure = stopped(e);
    } catch (...) {
        if (self)
            setBusy(std::nullopt);
        throw;
    }
    if (!self || !m_view)
        co_return;
    // As in deleteRows, the busy text goes before the Undo button appears.
    setBusy(std::nullopt);
    m_view->treeState().forget(to);
    if (!done.isEmpty()) {
        // The number comes from done, so skipped and failed items are not claimed as moved or
        // copied.
        const QString message = (move ? QStringLiteral("Moved ") : QStringLiteral("Copied ")) +
                                items(done.size()) + QStringLiteral(" to ") +
                                TrashPaths::nameOf(to) + QStringLiteral(".");
        std::function<QCoro::Task<void>()> undo;
        if (move) {
            undo = [done]() -> QCoro::Task<void> {
                // Goes backwards, so that each item is put back from the state its own move left
                // behind. The first element of a pair is the old path and the second the new one.
                for (auto it = done.crbegin(); it != done.crend(); ++it) {
                    QCoro::Task<void> back = TrashPaths::relocate(it->second, it->first);
                    co_await std::move(back);
                }
            };
        } else {
            // The originals were not touched by a copy, so the undo needs the new paths alone.
            QStringList copies;
            for (const auto& pair : done)
                copies.append(pair.second);
            undo = [copies]() -> QCoro::Task<void> { co_await toBin(copies); };
        }
        // When a failure is set it takes the place of the message in the bar, and the undo for the
        // finished items is offered with it.
        did(Step{message, std::move(undo)}, failure);
    } else if (failure) {
        say(*failure);
    } else if (intoItself > 0) {
        // Nothing was done at all: silence would read as success.
        say(QStringLiteral("A folder cannot go into itself."));
    }
    co_await m_view->reload();
}

// ---------------------------------------------------------- new file, folder

QCoro::Task<void> FileActions::make(bool folder)
{
    if (!m_view || m_view->folder().isEmpty())
        co_return;
    QPointer<FileActions> self(this);
    const QString parent = m_view->folder();
    // askName selects the part before the extension, so in "New file.txt" the first 8 characters
    // are replaced by typing and ".txt" stays.
    QCoro::Task<std::optional<QString>> asking =
        folder ? askName(QStringLiteral("New folder"), QStringLiteral("New folder"))
               : askName(QStringLiteral("New file"), QStringLiteral("New file.txt"));
    const std::optional<QString> answer = co_await std::move(asking);
    if (!self || !m_view || !answer || answer->isEmpty())
        co_return;
    try {
        QCoro::Task<QString> making = folder ? FileBrowser::newFolder(parent, *answer)
                                             : FileBrowser::newFile(parent, *answer);
        const QString made = co_await std::move(making);
        if (!self || !m_view)
            co_return;
        // The message and the undo use the path that newFolder or newFile returned, not the typed
        // name, so they name the item that was really made.
        did(Step{(folder ? QStringLiteral("Made folder ") : QStringLiteral("Made file ")) +
                     quoted(TrashPaths::nameOf(made)) + QStringLiteral("."),
                 [made]() -> QCoro::Task<void> { co_await toBin({made}); }});
    } catch (const FileSystemError& e) {
        if (self)
            say((folder ? QStringLiteral("Could not make the folder: ")
                        : QStringLiteral("Could not make the file: ")) +
                e.message());
        // Nothing was made, so there is no step to record, and the view is not reloaded.
        co_return;
    }
    co_await m_view->reload();
}

QCoro::Task<void> FileActions::newFile()
{
    co_await make(false);
}

QCoro::Task<void> FileActions::newFolder()
{
    co_await make(true);
}

// -------------------------------------------------------------------- info

QCoro::Task<void> FileActions::info()
{
    // Gathers the facts first and opens the dialog afterwards. A fact that could not be read is
    // left out or replaced by its error, so one failure does not keep the dialog from opening.
    if (!m_view || m_busy)
        co_return;
    const QList<FileRow> selection = m_view->selection();
    if (selection.size() != 1)
        co_return;
    QPointer<FileActions> self(this);
    const FileRow row = selection.first();
    const bool folder = row.entry.isFolder();
    const QString name = TrashPaths::nameOf(row.path());

    struct Facts
    {
        // Empty when the status call failed; size is then not a real size either.
        std::optional<qint64> modifiedSecs;
        qint64 size = 0;
        qsizetype count = 0;
        QString listError; // the folder could not be read: its count is not a count
    };
    QCoro::Task<Facts> reading = offThread([path = row.path()] {
        Facts f;
        struct stat st;
        // stat follows links, so for a link the date and size are those of its target.
        if (::stat(TrashPaths::toNative(path).constData(), &st) == 0) {
            f.modifiedSecs = qint64(st.st_mtim.tv_sec);
            f.size = st.st_size;
        } else {
            debugLog(QStringLiteral("file info"),
                     QString::fromLocal8Bit(std::strerror(errno)) % QStringLiteral(" ") % path);
        }
        return f;
    });
    Facts facts = co_await std::move(reading);
    if (!self || !m_view)
        co_return;
    std::optional<FolderTotals> totals;
    if (folder) {
        const FolderListing listing = co_await FileBrowser::list(row.path());
        if (!self || !m_view)
            co_return;
        facts.count = listing.folders.size() + listing.files.size();
        facts.listError = listing.error;
        const FolderSizing& sizing = m_view->sizing();
        // A remembered total is reused unless the folder is being walked right now, when it may be
        // out of date. Otherwise the folder is measured here, and the dialog waits for that.
        if (!sizing.sizing().contains(row.path()) && sizing.sizes().contains(row.path())) {
            totals = sizing.sizes().value(row.path());
        } else {
            try {
                totals = co_await FileBrowser::folderSize(row.path());
            } catch (const std::exception& e) {
                // Without totals the Size line is left out; the other lines still appear.
                debugLog(QStringLiteral("file info"), QString::fromUtf8(e.what()));
            }
        }
        if (!self || !m_view)
            co_return;
    }

    QList<QPair<QString, QString>> lines;
    lines.append({QStringLiteral("Name"), name});
    lines.append({QStringLiteral("Kind"), kindOf(name, folder)});
    if (folder) {
        // An unreadable folder would count as "0 items" and look empty, so the reason is shown
        // instead.
        lines.append({QStringLiteral("Contains"),
                      facts.listError.isEmpty() ? items(facts.count)
                                                : QStringLiteral("Cannot be read: ") + facts.listError});
        // Totals that carry an error have zeros that say nothing about the folder, so they get no
        // line.
        if (totals && !totals->error)
            lines.append(
                {QStringLiteral("Size"),
                 FilesText::bytes(totals->bytes) + QStringLiteral(", ") +
                     QString::number(totals->files) +
                     (totals->files == 1 ? QStringLiteral(" file") : QStringLiteral(" files")) +
                     QStringLiteral(" in all")});
    } else if (facts.modifiedSecs) {
        // Shown only if the status call succeeded, since the default 0 would look like an empty
        // file.
        lines.append({QStringLiteral("Size"), FilesText::bytes(facts.size)});
    }
    if (facts.modifiedSecs) {
        const QDateTime at = QDateTime::fromSecsSinceEpoch(*facts.modifiedSecs);
        lines.append({QStringLiteral("Modified"),
                      QLocale().toString(at.date(), QStringLiteral("MMM d, yyyy")) +
                          QStringLiteral(", ") + formatTimeOfDay(at.time())});
    }
    lines.append({QStringLiteral("Where"), TrashPaths::parentOf(row.path())});

    NorvoDialogOptions options;
    options.icon = QStringLiteral("info");
    options.title = QStringLiteral("Information");
    // The lines are captured by copy, so the builder does not depend on the locals of this
    // coroutine.
    options.content = [lines] {
        auto* box = new QWidget;
        box->setObjectName(QStringLiteral("fileInfo"));
        auto* column = new QVBoxLayout(box);
        const Theme theme = ThemeController::current();
        for (const auto& [caption, value] : lines) {
            auto* c = new QLabel(caption, box);
            c->setFont(theme.text.bodySmall.font());
            QPalette p = c->palette();
            p.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
            c->setPalette(p);
            auto* v = new QLabel(value, box);
            // Lets the user select and copy a value, such as the folder path under "Where".
            v->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            v->setWordWrap(true);
            column->addWidget(c);
            column->addWidget(v);
        }
        return box;
    };
    // The value true belongs to Rename, and closed.toBool() below looks for it. OK carries an
    // empty value, which reads as false.
    NorvoDialogButton renameButton{QStringLiteral("Rename"), NorvoDialogButton::Look::text, true, {}};
    renameButton.icon = QStringLiteral("drive_file_rename_outline");
    options.actions = {renameButton, NorvoDialogButton{QStringLiteral("OK"), NorvoDialogButton::Look::text, {}, {}}};
    QCoro::Task<QVariant> showing = norvoDialog(m_view, std::move(options));
    const QVariant closed = co_await std::move(showing);
    // The row from before the dialog is passed on, so a selection changed meanwhile does not
    // redirect the rename. A view no longer on screen gets no second dialog.
    if (self && onScreen() && closed.toBool())
        co_await rename(row);
}

// ------------------------------------------------------------ share, open

QCoro::Task<void> FileActions::share()
{
    if (!m_view)
        co_return;
    QStringList files;
    // Folders are left out without a word when files are ticked too: one folder and two files
    // share the two files. The message below appears when no file remains.
    for (const FileRow& row : m_view->selection())
        if (!row.entry.isFolder())
            files.append(row.path());
    if (files.isEmpty()) {
        say(QStringLiteral("Tick one or more files to share: folders cannot be shared."));
        co_return;
    }
    // The registry may have no such service, which gives null and its own message.
    Share* sharing = ServiceRegistry::instance().get<Share>();
    if (!sharing) {
        say(QStringLiteral("Could not share: no share service is available."));
        co_return;
    }
    QPointer<FileActions> self(this);
    QCoro::Task<ShareResult> asking = sharing->shareFiles(ShareRequest{files, {}, {}});
    const ShareResult result = co_await std::move(asking);
    if (!self)
        co_return;
    // The user must know where the files went, and that a failure was one.
    if (result.outcome == ShareOutcome::copiedToClipboard)
        say(QStringLiteral("The files are on the clipboard, ready to paste."));
    else if (result.outcome == ShareOutcome::failed)
        say(QStringLiteral("Could not share: ") + result.error);
}

QCoro::Task<void> FileActions::openFile(FileRow row)
{
    QPointer<FileActions> self(this);
    // Stays false both without a launcher and when the launcher reports failure, so one message
    // covers the two cases.
    bool opened = false;
    if (UrlLauncher* launcher = ServiceRegistry::instance().get<UrlLauncher>()) {
        QCoro::Task<bool> opening = launcher->openFile(row.path());
        opened = co_await std::move(opening);
    }
    if (self && !opened)
        say(QStringLiteral("Could not open ") + quoted(TrashPaths::nameOf(row.path())) +
            QStringLiteral("."));
}

} // namespace norvo
