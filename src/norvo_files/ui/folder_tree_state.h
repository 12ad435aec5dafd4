#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include "norvo_files/services/file_browser.h"

namespace norvo {

/** @brief A subfolder as the tree lists it. */
struct TreeFolder
{
    QString path;
    QString name;
    bool operator==(const TreeFolder&) const = default;
};

/** @brief What a folder tree shows: which folders are open and the subfolders listed so far. */
struct FolderTreeState
{
    QSet<QString> expanded;
    // A folder without an entry shows no subfolders, even when expanded.
    QHash<QString, QList<TreeFolder>> children;

    void forget(const QString& path) { children.remove(path); }
    void remember(const FolderListing& listing);
};

/** @brief One line of the tree. */
struct TreeRow
{
    QString path;
    QString label;
    int depth = 0;
    bool root = false;
    bool operator==(const TreeRow&) const = default;
};

namespace FolderTreeRows {

// Depth-first: each root, then (when expanded) its cached subfolders, each
// followed by its own when expanded, in the order of the cached listing.
QList<TreeRow> rows(const QList<FileRoot>& roots, const FolderTreeState& state);

// The folders from the deepest root holding `path` down to `path` itself,
// root first; empty when no root holds it.
QStringList revealChain(const QString& path, const QList<FileRoot>& roots);

} // namespace FolderTreeRows

} // namespace norvo
