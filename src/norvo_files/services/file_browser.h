#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include "norvo_files/services/folder_walk_core.h"
#include "norvo_files/services/folder_walk_io.h"
#include "norvo_trash/services/trash_paths.h"

namespace norvo {

/** @brief One browsable root: a folder and what the folder tree calls it. */
struct FileRoot
{
    QString path;
    QString label;
    bool operator==(const FileRoot&) const = default;
};

/** @brief One entry of a listing, with everything the view sorts and shows by.
 *
 * Kept small (a listing can hold 100,000 of them): the display name, the raw
 * name only when it is not valid UTF-8, and status numbers as the system
 * gave them; no paths, no formatted times. */
struct FileEntry
{
    enum class Kind : quint8 { folder, file };

    /** @brief The exact bytes of a name that is not valid UTF-8: one pointer wide, since nearly every name is valid. */
    class RawName
    {
    public:
        RawName() = default;
        RawName(const QByteArray& bytes) : m_bytes(new Bytes{{}, bytes}) {}
        bool isNull() const { return !m_bytes; }
        operator QByteArray() const { return m_bytes ? m_bytes->bytes : QByteArray(); }

    private:
        struct Bytes : QSharedData
        {
            QByteArray bytes;
        };
        QExplicitlySharedDataPointer<Bytes> m_bytes;
    };

    QString name;        // for people; bytes that are not UTF-8 show as U+FFFD
    RawName rawName;     // only when the name is not valid UTF-8
    qint64 size = 0;     // st_size
    qint64 modifiedNs = 0; // since the Unix epoch
    qint64 accessedNs = 0;
    Kind kind = Kind::file;
    bool hasStatus = false; // false when the status could not be read

    bool isFolder() const { return kind == Kind::folder; }
    QByteArray nameBytes() const { return rawName.isNull() ? name.toUtf8() : QByteArray(rawName); }
    // The name as a path part that leads back to exactly these bytes.
    QString pathName() const { return rawName.isNull() ? name : TrashPaths::fromNative(QByteArray(rawName)); }
};

/** @brief A folder's direct folders and files, each sorted by name ignoring case. */
struct FolderListing
{
    QString folder;
    QList<FileEntry> folders;
    QList<FileEntry> files;
    // The system's message when the folder could not be read (or not to its
    // end); empty when it was. An unreadable folder must not pass for an
    // empty one.
    QString error;

    QString pathOf(const FileEntry& entry) const { return TrashPaths::join(folder, entry.pathName()); }
};

/** @brief Where roots come from; the defaults are the real places of this machine. */
struct RootPlaces
{
    QString home;                // the user's home folder
    QString system;              // "/"
    QStringList volumeParents;   // folders whose subfolders are mounted volumes
    static RootPlaces current();
};

/** @brief The Files tab's stateless operations on the file system. */
class FileBrowser
{
public:
    using OnItem = std::function<void(const QString& name)>;
    using Moved = QList<QPair<QString, QString>>; // (source path, new path)

    // Home, "/", then mounted volumes (/media/$USER/*, /run/media/$USER/*, /mnt/*).
    static QCoro::Task<QList<FileRoot>> roots();
    static QList<FileRoot> rootsIn(const RootPlaces& places);
    static void setRootPlacesForTesting(std::optional<RootPlaces> places);

    // Direct folders and files, links left out, hidden ones left out while
    // FilesSettings hides them. A read error ends the listing early, logged
    // and kept in the listing's `error`.
    static QCoro::Task<FolderListing> list(QString path);
    static FolderListing listSync(const QString& path, bool hideHidden);

    // The order of names: lower-cased, then compared by character code.
    static bool nameLess(const QString& a, const QString& b);
    static int compareNames(const QString& a, const QString& b);

    static QCoro::Task<bool> allowed();
    static QCoro::Task<void> ask();

    // Makes the item under a free name in `parent`. A name that is not one
    // new item there (empty, ".", "..", holding "/") is refused with a
    // FileSystemError (EINVAL).
    static QCoro::Task<QString> newFolder(QString parent, QString name);
    static QCoro::Task<QString> newFile(QString parent, QString name);

    static QCoro::Task<Moved> copy(QList<TrashEntity> entities, QString destination, OnItem onItem = {});
    static QCoro::Task<Moved> move(QList<TrashEntity> entities, QString destination, OnItem onItem = {});

    static QCoro::Task<FolderTotals> folderSize(QString path, WalkInside inside = {},
                                                WalkSoFar soFar = {});
    static QCoro::Task<qint64> folderFileCount(QString path);
};

} // namespace norvo
