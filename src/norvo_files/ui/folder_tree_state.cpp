/*
 * Flattens the open folders into the lines a tree shows, and works out which folders lead down to
 * a given path. Listings enter the state through remember; rows then reads that cache together
 * with the expanded set and never lists a folder itself.
 */
#include "norvo_files/ui/folder_tree_state.h"

#include <QRegularExpression>

namespace norvo {

void FolderTreeState::remember(const FolderListing& listing)
{
    QList<TreeFolder> folders;
    folders.reserve(listing.folders.size());
    for (const FileEntry& entry : listing.folders)
        folders.append({listing.pathOf(entry), entry.name});
    // Replaces an earlier listing of the same folder. A folder without subfolders gets an empty
    // entry, which is not the same as no entry.
    children.insert(listing.folder, std::move(folders));
}

namespace FolderTreeRows {

namespace {

// Recurses only through expanded folders that have a cached listing. With /a and /a/b expanded, /a
// is at depth 0, /a/b at 1 and /a/b/c at 2.
void addBelow(QList<TreeRow>& out, const QString& folder, int depth, const FolderTreeState& state)
{
    if (!state.expanded.contains(folder))
        return;
    const auto it = state.children.constFind(folder);
    if (it == state.children.constEnd())
        return;
    for (const TreeFolder& child : *it) {
        out.append({child.path, child.name, depth, false});
        addBelow(out, child.path, depth + 1, state);
    }
}

} // namespace

QList<TreeRow> rows(const QList<FileRoot>& roots, const FolderTreeState& state)
{
    QList<TreeRow> out;
    for (const FileRoot& root : roots) {
        out.append({root.path, root.label, 0, true});
        addBelow(out, root.path, 1, state);
    }
    return out;
}

QStringList revealChain(const QString& path, const QList<FileRoot>& roots)
{
    const FileRoot* best = nullptr;
    // With nested roots the longest one wins: for /s/d/x under roots /s and /s/d the chain is
    // /s/d, /s/d/x.
    for (const FileRoot& root : roots)
        if (TrashPaths::inside(path, root.path) && (!best || root.path.size() > best->path.size()))
            best = &root;
    if (!best)
        return {};
    const QString separator = path.contains(u'\\') ? QStringLiteral("\\") : QStringLiteral("/");
    static const QRegularExpression kSlashes(QStringLiteral("[/\\\\]"));
    QStringList chain{best->path};
    QString folder = best->path;
    for (const QString& part : path.mid(best->path.size()).split(kSlashes, Qt::SkipEmptyParts)) {
        // A root such as / already ends with the separator, so a second one is not added.
        folder = folder.endsWith(separator) ? QString(folder + part) : QString(folder + separator + part);
        chain.append(folder);
    }
    return chain;
}

} // namespace FolderTreeRows

} // namespace norvo
