#include "norvo_files/ui/files_drops.h"

#include <sys/stat.h>

#include <QDropEvent>

#include "norvo_files/ui/files_clipboard.h"
#include "norvo_trash/services/trash_paths.h"

namespace norvo {

FilesDrops::Kind FilesDrops::choose(Qt::KeyboardModifiers modifiers, bool fromThisApp,
                                    bool sameDrive)
{
    if (modifiers & Qt::ControlModifier)
        return Kind::copy;
    if (modifiers & Qt::ShiftModifier)
        return Kind::move;
    // Another application keeps its files unless asked: a drop from it copies.
    if (!fromThisApp)
        return Kind::copy;
    return sameDrive ? Kind::move : Kind::copy;
}

bool FilesDrops::sameDrive(const QStringList& sources, const QString& target)
{
    struct stat to;
    if (::stat(TrashPaths::toNative(target).constData(), &to) != 0)
        return false;
    for (const QString& source : sources) {
        struct stat from;
        if (::lstat(TrashPaths::toNative(source).constData(), &from) != 0 ||
            from.st_dev != to.st_dev)
            return false;
    }
    return true;
}

std::optional<QStringList> FilesDrops::filesOf(const QMimeData* data)
{
    // A drag carries the files as the clipboard does.
    const std::optional<FilesClipboard::Files> files = FilesClipboard::decode(data);
    if (!files)
        return std::nullopt;
    return files->paths;
}

Qt::DropAction FilesDrops::proposed(Qt::KeyboardModifiers modifiers, bool fromThisApp)
{
    if (modifiers & Qt::ControlModifier)
        return Qt::CopyAction;
    if (modifiers & Qt::ShiftModifier)
        return Qt::MoveAction;
    // Within the app the drive decides at the drop; until then a move is the likely one.
    return fromThisApp ? Qt::MoveAction : Qt::CopyAction;
}

std::optional<QStringList> FilesDrops::offer(QDropEvent* event)
{
    std::optional<QStringList> paths = filesOf(event->mimeData());
    if (!paths) {
        event->ignore();
        return std::nullopt;
    }
    // A drag of this application names its source widget; one from elsewhere does not.
    event->setDropAction(proposed(event->modifiers(), event->source() != nullptr));
    event->accept();
    return paths;
}

} // namespace norvo
