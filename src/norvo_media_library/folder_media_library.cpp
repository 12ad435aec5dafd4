/*
 * Serves the media files under one root folder as library items, with albums kept in memory on top
 * of the real folders. Walking the tree, checking files, deleting and copying run through
 * offThread with copies of what they need, and the album records are read and changed outside
 * those workers. A move therefore only records an album under the item's id, and the next listing
 * lays these records over the folders found on disk. Moves and deletions that changed something
 * emit changed(), and so does a save after its copy.
 */
#include "norvo_media_library/folder_media_library.h"

#include <algorithm>
#include <stdexcept>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include "norvo_media/services/media_files.h"
#include "norvo_media_library/local_thumbnails.h"
#include "platform/debug_log.h"
#include "platform/off_thread.h"

namespace norvo {

namespace {

// What walk() hands back: the items, or an error text with no items. The failure travels as a
// value, and everything() turns it into the exception its callers see.
struct Listing
{
    QList<LibraryItem> items;
    QString error;
};

Listing walk(const QString& root)
{
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir() || !rootInfo.isReadable())
        return {{}, QString(QStringLiteral("Not a readable folder: ") % root)};
    const QDir rootDir(root);
    Listing listing;
    // Without the FollowSymlinks flag linked folders are not entered, so a link back to a parent
    // cannot make the walk endless. Hidden files are left out because QDir::Hidden is not asked
    // for.
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const auto kind = FolderMediaLibrary::kindOf(info.fileName());
        if (!kind)
            continue;
        LibraryItem item;
        item.id = MediaLibrary::fileIdOf(info.absoluteFilePath());
        item.kind = *kind;
        item.taken = info.lastModified();
        item.folder = info.absolutePath();
        item.size = info.size();
        listing.items.append(item);
    }
    // The iterator promises no order, so files with equal times are ordered by id to keep the
    // listing the same from one run to the next.
    std::sort(listing.items.begin(), listing.items.end(),
              [](const LibraryItem& a, const LibraryItem& b) {
                  return a.taken != b.taken ? a.taken < b.taken : a.id < b.id;
              });
    return listing;
}

struct Removal
{
    QSet<QString> removed;
    QStringList errors;
};

// One file that cannot be removed does not stop the rest: its reason goes into `errors`, and its
// id stays out of `removed`.
Removal removeFiles(const QList<LibraryItem>& items)
{
    Removal result;
    for (const LibraryItem& item : items) {
        QFile file(MediaLibrary::pathOfFileId(item.id));
        if (file.remove())
            result.removed.insert(item.id);
        else
            result.errors.append(file.errorString() % QStringLiteral(": ") % file.fileName());
    }
    return result;
}

} // namespace

// The root is made absolute and clean because placeOf() compares it as text with absolute folder
// paths. Started in /work, "demo/../pics/" becomes "/work/pics". The thumbnail maker captures
// nothing from the library, and an exception it catches is logged and becomes "no thumbnail".
FolderMediaLibrary::FolderMediaLibrary(QString root, QObject* parent)
    : MediaLibrary(parent), m_root(QDir::cleanPath(QFileInfo(root).absoluteFilePath())),
      m_thumbs([](LibraryItem item, int size) -> QCoro::Task<std::optional<QByteArray>> {
          try {
              auto making = LocalThumbnails::make(MediaLibrary::pathOfFileId(item.id), item.kind, size);
              co_return co_await std::move(making);
          } catch (const std::exception& e) {
              debugLog(QStringLiteral("media library thumbnail"), QString::fromUtf8(e.what()));
          }
          co_return std::nullopt;
      })
{
}

FolderMediaLibrary::~FolderMediaLibrary() = default;

std::optional<CameraKind> FolderMediaLibrary::kindOf(const QString& fileName)
{
    static const QSet<QString> pictures{
        QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("bmp"), QStringLiteral("heic"), QStringLiteral("tif"),
        QStringLiteral("tiff")};
    static const QSet<QString> videos{QStringLiteral("mp4"), QStringLiteral("mov"),
                                      QStringLiteral("m4v"), QStringLiteral("mkv"),
                                      QStringLiteral("webm"), QStringLiteral("avi"),
                                      QStringLiteral("3gp")};
    static const QSet<QString> sounds{QStringLiteral("mp3"), QStringLiteral("m4a"),
                                      QStringLiteral("aac"), QStringLiteral("wav"),
                                      QStringLiteral("ogg"), QStringLiteral("opus"),
                                      QStringLiteral("flac")};
    const int dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No dot gives -1 and a name such as ".jpg" gives 0; neither has an extension after a real
    // name. "trip.2024.JPG" goes on with "jpg", since the last dot counts and case is ignored.
    if (dot <= 0)
        return std::nullopt;
    const QString extension = fileName.mid(dot + 1).toLower();
    if (pictures.contains(extension))
        return CameraKind::image;
    if (videos.contains(extension))
        return CameraKind::video;
    if (sounds.contains(extension))
        return CameraKind::audio;
    return std::nullopt;
}

QString FolderMediaLibrary::placeOf(const QString& folder) const
{
    if (folder == m_root)
        return {};
    // The slash keeps a neighbour apart: with root "/pics", "/pics/a/b" becomes "a/b", while
    // "/pics2/a" is not below the root and is returned whole.
    if (folder.startsWith(m_root + QLatin1Char('/')))
        return folder.mid(m_root.size() + 1);
    return folder;
}

QCoro::Task<QList<LibraryItem>> FolderMediaLibrary::everything()
{
    QPointer<FolderMediaLibrary> self(this);
    QCoro::Task<Listing> walking = offThread([root = m_root] { return walk(root); });
    Listing listing = co_await std::move(walking);
    if (!listing.error.isEmpty())
        throw std::runtime_error(listing.error.toStdString());
    // The library may have been destroyed during the walk, so the members used below may be read
    // only while `self` is still set.
    if (!self)
        co_return QList<LibraryItem>{};
    for (LibraryItem& item : listing.items) {
        // A recorded album wins over the folder on disk; the place is worked out afterwards so
        // that it names the album shown.
        item.folder = m_albums.value(item.id, item.folder);
        item.place = placeOf(item.folder);
    }
    co_return listing.items;
}

QCoro::Task<std::optional<QByteArray>> FolderMediaLibrary::thumbnail(LibraryItem item, int size)
{
    if (item.kind == CameraKind::audio)
        co_return std::nullopt;
    auto getting = m_thumbs.get(std::move(item), size);
    co_return co_await std::move(getting);
}

QCoro::Task<std::optional<QString>> FolderMediaLibrary::file(LibraryItem item)
{
    return existingFile(std::move(item));
}

QCoro::Task<std::optional<QString>> FolderMediaLibrary::existingFile(LibraryItem item)
{
    const QString path = pathOfFileId(item.id);
    if (path.isEmpty())
        co_return std::nullopt;
    QCoro::Task<bool> checking = offThread([path] { return QFileInfo(path).isFile(); });
    const bool exists = co_await std::move(checking);
    co_return exists ? std::optional<QString>(path) : std::nullopt;
}

// Checks in a worker which files still exist, then changes only the album records. The result
// counts the items whose album really changed, so a missing file or an item already in `folder`
// adds nothing.
QCoro::Task<int> FolderMediaLibrary::moveTo(QList<LibraryItem> items, QString folder)
{
    QStringList paths;
    for (const LibraryItem& item : items)
        paths.append(pathOfFileId(item.id));
    QPointer<FolderMediaLibrary> self(this);
    QCoro::Task<QList<bool>> checking = offThread([paths] {
        QList<bool> present;
        // Each path gets an entry, false for an empty one too, because the loop below uses one
        // index for `items`, `paths` and `present`.
        for (const QString& path : paths)
            present.append(!path.isEmpty() && QFileInfo(path).isFile());
        return present;
    });
    const QList<bool> present = co_await std::move(checking);
    if (!self)
        co_return 0;
    int moved = 0;
    for (int i = 0; i < items.size(); ++i) {
        if (!present[i])
            continue;
        const QString home = QFileInfo(paths[i]).absolutePath();
        if (m_albums.value(items[i].id, home) == folder)
            continue;
        // Going back to its own folder drops the record instead of storing it. A file in /pics/a
        // moved to "/pics/b" gets a record; moved to "/pics/a" again, it loses the record and
        // counts as moved both times.
        if (folder == home)
            m_albums.remove(items[i].id);
        else
            m_albums.insert(items[i].id, folder);
        ++moved;
    }
    if (moved > 0)
        Q_EMIT changed();
    co_return moved;
}

QCoro::Task<QSet<QString>> FolderMediaLibrary::deleteItems(QList<LibraryItem> items)
{
    QList<LibraryItem> allowed;
    // Refused ids and ids without a file path are dropped before the worker starts, so they are
    // missing from the result just like files that could not be removed.
    for (const LibraryItem& item : items) {
        if (!m_refused.contains(item.id) && !pathOfFileId(item.id).isEmpty())
            allowed.append(item);
    }
    QPointer<FolderMediaLibrary> self(this);
    QCoro::Task<Removal> removing = offThread([allowed] { return removeFiles(allowed); });
    const Removal removal = co_await std::move(removing);
    for (const QString& error : removal.errors)
        debugLog(QStringLiteral("media library delete"), error);
    // The files are gone even if the library is too, so the result is returned either way. Records
    // of removed ids are dropped, or a later file at the same path would appear in the old album.
    if (self && !removal.removed.isEmpty()) {
        for (const QString& id : removal.removed)
            m_albums.remove(id);
        Q_EMIT changed();
    }
    co_return removal.removed;
}

QCoro::Task<bool> FolderMediaLibrary::ask()
{
    co_return true;
}

QCoro::Task<bool> FolderMediaLibrary::canDeleteWithoutAsking()
{
    // One refused id is enough for a "no", whichever items the caller has in mind.
    co_return m_refused.isEmpty();
}

// The unnamed flag is not used: photos and videos both go to the one Camera folder. The signal
// follows the copy, so a listing it triggers can already find the new file.
QCoro::Task<void> FolderMediaLibrary::save(QString path, QString title, bool)
{
    const QString camera = m_root + QStringLiteral("/Camera");
    QCoro::Task<QString> copying =
        offThread([path, camera, title] { return copyUnderFreeName(path, camera, title); });
    co_await std::move(copying);
    Q_EMIT changed();
}

} // namespace norvo
