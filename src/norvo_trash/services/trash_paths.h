#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

#include <QCoroTask>

#include "platform/file_system_error.h"

namespace norvo {

/** @brief How a path text is read: which separators, and whether letter case matters. */
enum class PathStyle {
    windows, // "\" and "/" both read, "\" written, case ignored
    posix,   // "/" only, case-sensitive
};

#ifdef Q_OS_WIN
inline constexpr PathStyle kNativePathStyle = PathStyle::windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::posix;
#endif

/** @brief What is at a path, seen without following links. */
struct TrashEntity
{
    enum class Kind { none, folder, file };

    QString path;
    Kind kind = Kind::none;
    // A link counts as a file (it is never followed), but copies recreate it as a link.
    bool link = false;

    bool exists() const { return kind != Kind::none; }
    bool isFolder() const { return kind == Kind::folder; }
};

/** @brief The path operations that every rename, move, copy, delete and put-back shares.
 *
 * Paths are QStrings. On Linux a file name is any byte string, so names that
 * are not valid UTF-8 are carried in a QString losslessly: each byte that
 * does not belong to a valid UTF-8 sequence becomes the lone surrogate
 * U+DC80 + byte (as Python's "surrogateescape"). Such a text never comes from
 * valid UTF-8, so toNative(fromNative(bytes)) == bytes for every byte
 * string. All file-system work goes through toNative and POSIX calls. */
class TrashPaths
{
public:
    // Text rules. `style` picks the separators and whether case matters.
    static QString nameOf(const QString& path, PathStyle style = kNativePathStyle);
    static QString join(const QString& folder, const QString& name,
                        PathStyle style = kNativePathStyle);
    // Whether `path` is `root` or lies under it, read as texts: "." and ".."
    // are resolved first (".." at the top stays at the top), links are not.
    static bool inside(const QString& path, const QString& root,
                       PathStyle style = kNativePathStyle);
    // Whether an item moved to `path` would really land inside `root`:
    // `inside` holds, and with the links on the way resolved as the system
    // resolves them, the place is still inside `root`'s real path. Native
    // style; reads the file system. Refuses what it cannot tell.
    static bool landsInside(const QString& path, const QString& root);
    static QString parentOf(const QString& path, PathStyle style = kNativePathStyle);
    // The n-th candidate of freeName's naming rule: "report (2).pdf" for n = 2.
    // With `maxBytes`, the part before the extension is shortened by whole
    // characters until the native name fits in that many bytes.
    static QString numberedName(const QString& name, int n, qsizetype maxBytes = -1);

    // A path in `folder` where nothing exists yet (links not followed, as a
    // dangling link's name still counts as taken). Numbered candidates are
    // shortened to fit the folder's longest name.
    static QString freeName(const QString& folder, const QString& name);

    static TrashEntity entity(const QString& path);

    // Moves the item at `from` to `to`; `to` must not exist. Across file
    // systems the item is copied, the copy checked, and only then the
    // source deleted; all or nothing: a source that cannot be removed whole
    // is refused before anything is copied, and on any failure the one whole
    // copy is the source. Throws FileSystemError; "It is gone" when `from`
    // is missing.
    static QCoro::Task<void> relocate(QString from, QString to);
    // Copies a file, link or whole folder tree to `to`, which must not exist.
    // On failure nothing of the copy is left behind.
    static QCoro::Task<void> copyItem(TrashEntity entity, QString to);
    // Deletes a file, link or whole folder tree, never following a link. A
    // folder of the user's own inside the tree that refuses it is opened to
    // its owner (u+rwx) first; nothing of anyone else is ever changed.
    // Throws FileSystemError naming the item that could not go.
    static QCoro::Task<void> removeItem(QString path);

    // The same work, blocking; for code already off the UI thread.
    static void relocateSync(const QString& from, const QString& to);
    static void copyItemSync(const TrashEntity& entity, const QString& to);
    static void removeItemSync(const QString& path);

    // Byte-exact conversions between path texts and the system's file names.
    static QByteArray toNative(const QString& path);
    static QString fromNative(const QByteArray& bytes);
    // A name for people: invalid UTF-8 bytes shown as U+FFFD.
    static QString displayName(const QByteArray& bytes);
    static bool isValidUtf8(const char* data, qsizetype size);

    // Tests only: called with the native path of every item just before the
    // copy creates it; throwing from it simulates a failure at that point.
    using CopyHook = std::function<void(const QByteArray& target)>;
    static void setCopyHookForTesting(CopyHook hook);
};

} // namespace norvo
