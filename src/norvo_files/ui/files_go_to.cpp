/*
 * Expands, trims and completes typed folder paths, and tests whether a folder can be opened.
 * Completion works on the raw text, so it expands a leading "~" itself and does not need
 * normalised() to run first.
 */
#include "norvo_files/ui/files_go_to.h"

#include <unistd.h>

#include <QDir>

#include "norvo_files/services/file_browser.h"
#include "norvo_trash/services/trash_paths.h"

namespace norvo {

QString FilesGoTo::normalised(const QString& typed)
{
    QString path = typed.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    // Stopping at one character keeps the root: "///" becomes "/", not an empty path.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

bool FilesGoTo::readableFolder(const QString& path)
{
    if (path.isEmpty() || !TrashPaths::entity(path).isFolder())
        return false;
    // Listing a folder needs the read permission, reaching what is in it the execute one.
    return ::access(TrashPaths::toNative(path).constData(), R_OK | X_OK) == 0;
}

QString FilesGoTo::complete(const QString& typed)
{
    QString text = typed;
    if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/")))
        text = QDir::homePath() + text.mid(1);
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return typed;
    const QString parent = text.left(slash + 1);
    const QString part = text.mid(slash + 1);
    // Only the folder beside the cursor is read, once per Tab.
    const FolderListing listing = FileBrowser::listSync(parent, !part.startsWith(QLatin1Char('.')));
    QStringList fits;
    for (const FileEntry& folder : listing.folders)
        if (folder.name.startsWith(part))
            fits.append(folder.name);
    if (fits.isEmpty())
        return typed;
    // The added "/" lets the next completion look inside this folder.
    if (fits.size() == 1)
        return parent + fits.first() + QLatin1Char('/');
    // Starts from the first name and cuts it back at each mismatch: "D" with "Documents" and
    // "Downloads" beside it becomes "Do".
    QString shared = fits.first();
    for (const QString& name : fits) {
        qsizetype n = 0;
        while (n < shared.size() && n < name.size() && shared.at(n) == name.at(n))
            ++n;
        shared.truncate(n);
    }
    return parent + shared;
}

} // namespace norvo
