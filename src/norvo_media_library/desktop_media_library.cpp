/*
 * Presents photo and video files under a set of folders as one media library. A listing walks the
 * folders on a worker thread, takes capture times from the remembered ones where it can, sorts the
 * items and then points the folder watcher at what was walked. Changes seen by the watcher, or in
 * the stored folder list, come back out as the changed signal, which is the cue to list again.
 * Moves and deletions wait for each other in a chain of futures, and a map of old to new ids lets
 * a request holding an outdated id still reach its file. Thumbnails pass through a cache shared
 * with other programs before anything is decoded.
 */
#include "norvo_media_library/desktop_media_library.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QStandardPaths>

#include <QCoroFuture>

#include "norvo_media/services/media_files.h"
#include "norvo_media_library/capture_times.h"
#include "norvo_media_library/folder_media_library.h"
#include "norvo_media_library/library_trash.h"
#include "norvo_media_library/local_thumbnails.h"
#include "norvo_media_library/shared_thumbnails.h"
#include "platform/debug_log.h"
#include "platform/file_system_error.h"
#include "platform/off_thread.h"
#include "platform/platform_folders.h"
#include "platform/preferences.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvo {

namespace {

const QString kLogThumbnail = QStringLiteral("media library thumbnail");
const QString kLogFile = QStringLiteral("media library file");

// Enough for a large photo collection; past it only the library folders
// themselves are watched, and the tab's refresh on activation still finds
// what changed below them.
constexpr int kMostWatchedFolders = 8000;
// Quiet time in milliseconds, counted from the last folder event: events at 0, 300 and 600 ms lead
// to a single signal at 1300 ms.
constexpr int kSettleMs = 700;

// What one walk brings back from the worker thread: the items, the folders that could be opened
// (these are what gets watched), and how many capture times had to be read from the files
// themselves.
struct Listing
{
    QList<LibraryItem> items;
    QStringList folders;
    int readFromFiles = 0;
};

// Gathers one listing over several roots. It borrows the capture times, so they must outlive it,
// and using the same object for every root matters because saving forgets the times of files that
// were not asked for.
struct Walker
{
    QStringList roots;
    CaptureTimes* times = nullptr;
    Listing listing;

    void walkRoot(const QString& root)
    {
        const QString rootName = QFileInfo(root).fileName();
        // An explicit stack instead of recursion, so the depth of the folder tree costs no call
        // stack and only one directory is open at a time.
        QList<QString> pending{root};
        while (!pending.isEmpty()) {
            const QString folder = pending.takeLast();
            const QByteArray native = QFile::encodeName(folder);
            DIR* dir = ::opendir(native.constData());
            if (!dir)
                continue;
            listing.folders.append(folder);
            // One place text for every item of the folder: the items share it.
            const QString place =
                folder == root ? rootName : rootName + folder.mid(root.size());
            const QString idStart = QLatin1String(MediaLibrary::kFilePrefix) + folder + QLatin1Char('/');
            while (const dirent* entry = ::readdir(dir)) {
                // Hidden names hold caches, thumbnails and the app's own
                // Trash: none of them are the user's photos.
                if (entry->d_name[0] == '.')
                    continue;
                struct stat st;
                // Links are not followed: a link is neither a directory nor a regular file here,
                // so it is left out. This keeps a link to a parent folder from sending the walk
                // round in circles.
                if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                const QByteArray nameBytes(entry->d_name);
                const QString name = QString::fromUtf8(nameBytes);
                // A name that is not UTF-8 would lead to another file once
                // written back; such files are left out rather than mistaken.
                if (name.toUtf8() != nameBytes)
                    continue;
                if (S_ISDIR(st.st_mode)) {
                    pending.append(folder + QLatin1Char('/') + name);
                    continue;
                }
                if (!S_ISREG(st.st_mode))
                    continue;
                const auto kind = FolderMediaLibrary::kindOf(name);
                if (!kind || *kind == CameraKind::audio)
                    continue;
                // Nanoseconds in one number, so that two writes within the same second still
                // differ: 1700000000 s and 5 ns become 1700000000000000005, well within 64 bits.
                const qint64 modifiedNs = qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
                // Asked only once the entry is known to be a photo or video, because a file that
                // is new or changed is opened and read here, which is the slow part of a walk.
                const qint64 taken =
                    times->takenOf(native + '/' + nameBytes, *kind, qint64(st.st_size), modifiedNs);
                LibraryItem item;
                item.id = idStart + name;
                // The concatenation leaves room to grow; a library holds tens
                // of thousands of ids that never grow.
                item.id.squeeze();
                item.kind = *kind;
                item.taken = QDateTime::fromMSecsSinceEpoch(taken);
                item.folder = folder;
                item.place = place;
                item.size = qint64(st.st_size);
                listing.items.append(std::move(item));
            }
            ::closedir(dir);
        }
    }
};

// Runs the whole listing, blocking, and so belongs on a worker thread. It works on copies of the
// roots and the file name and touches no state of the library object.
Listing walk(const QStringList& roots, const QString& timesFile)
{
    CaptureTimes times(timesFile);
    Walker walker{roots, &times, {}};
    for (const QString& root : roots)
        walker.walkRoot(root);
    // Oldest first. The id settles equal times, since directory order is arbitrary and items taken
    // in the same millisecond could otherwise swap places between two listings.
    std::sort(walker.listing.items.begin(), walker.listing.items.end(),
              [](const LibraryItem& a, const LibraryItem& b) {
                  return a.taken != b.taken ? a.taken < b.taken : a.id < b.id;
              });
    walker.listing.items.squeeze();
    walker.listing.readFromFiles = times.readFromFiles();
    try {
        // Must come after all roots are walked: the times of files not asked for by now are
        // dropped.
        times.save();
    } catch (const std::exception& e) {
        // Only a shortcut for the next start: the listing stands.
        debugLog(kLogFile, QString::fromUtf8(e.what()));
    }
    // The listing is a member of a local object, which the language does not move from by itself;
    // without the explicit move the whole list object would be copied.
    return std::move(walker.listing);
}

// Takes the error code as an argument because errno may be overwritten by calls made between the
// failure and the report.
[[noreturn]] void fail(const QString& path, int code)
{
    throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)), path, code);
}

// Moves the file into `folder` under its own name or the first numbered name
// that is free; never replaces a file. Across file systems the file is copied
// (flushed, under a hidden name until whole) and only then removed.
QString moveUnderFreeName(const QString& source, const QString& folder)
{
    if (!QDir().mkpath(folder))
        fail(folder, errno ? errno : EACCES);
    const QString name = QFileInfo(source).fileName();
    const QByteArray from = QFile::encodeName(source);
    for (int n = 1;; ++n) {
        const QString target = folder + QLatin1Char('/') + (n == 1 ? name : numberedName(name, n));
        const QByteArray to = QFile::encodeName(target);
        // The kernel checks for an existing target and renames in one step, so a file that another
        // program creates at that name meanwhile is not overwritten. A test for existence followed
        // by a plain rename would leave such a gap.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
            return target;
        const int code = errno;
        if (code == EEXIST)
            continue;
        // EXDEV means another file system; EINVAL and ENOSYS are what a file system or kernel
        // without the no-replace flag answers. All three fall back to copying. Any other error,
        // such as a missing source, ends the move.
        if (code == EXDEV || code == EINVAL || code == ENOSYS) {
            const QString copy = copyUnderFreeName(source, folder, name);
            if (::unlink(from.constData()) != 0) {
                const int unlinkCode = errno;
                // Two copies would leave the user wondering which is which.
                ::unlink(QFile::encodeName(copy).constData());
                fail(source, unlinkCode);
            }
            return copy;
        }
        fail(source, code);
    }
}

// The outcome of a batch of moves: old id to new id for each file that moved, and a message for
// each that did not. Errors are collected so that one bad file does not stop the rest.
struct Moves
{
    QHash<QString, QString> newIds;
    QStringList errors;
};

// Fits the image into a square of the given edge, keeping its proportions and never enlarging it:
// 4000 x 3000 within 256 becomes 256 x 192, while 100 x 80 stays as it is.
QImage scaledWithin(const QImage& image, int size)
{
    if (image.width() <= size && image.height() <= size)
        return image;
    return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Identifies the state of a file for the shared thumbnails. The time is in whole seconds, unlike
// the nanoseconds used for capture times, so the two must not be mixed.
struct FileStamp
{
    qint64 modifiedSeconds = 0;
    qint64 size = 0;
};

// None for a missing path and for anything but a regular file. Unlike the folder walk, this
// follows links.
std::optional<FileStamp> stampOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{qint64(st.st_mtim.tv_sec), qint64(st.st_size)};
}

// Marks a file no thumbnail could be made of, as it is now. Not one the
// user may not read: a change of its rights leaves its time as it was, and
// the mark would outlive the reason.
void markUnreadable(const QString& path)
{
    const auto stamp = stampOf(path);
    if (stamp && QFileInfo(path).isReadable())
        SharedThumbnails::storeFailure(path, stamp->modifiedSeconds, stamp->size);
}

// Works in up to three stages: a worker looks in the shared cache and decodes photos; if a video
// has nothing cached, a frame is extracted; another worker then stores and scales that frame.
// Failures leave as exceptions, and none means there was simply no picture. The item is taken by
// value because the coroutine outlives the call.
QCoro::Task<std::optional<QByteArray>> makeThumbnail(LibraryItem item, int size)
{
    const QString path = MediaLibrary::pathOfFileId(item.id);
    const auto sizeClass = SharedThumbnails::classFor(size);
    QCoro::Task<std::optional<QByteArray>> fromShared =
        offThread([path, size, sizeClass, kind = item.kind]() -> std::optional<QByteArray> {
            const auto stamp = stampOf(path);
            if (!stamp)
                throw std::runtime_error(QString(QStringLiteral("No such file: ") + path).toStdString());
            // Broken files are not decoded again until they change.
            if (SharedThumbnails::failedBefore(path, stamp->modifiedSeconds))
                throw std::runtime_error(QString(QStringLiteral("no thumbnail could be made of it before: ") + path)
                                             .toStdString());
            const auto decoded = [&](int edge) {
                QString error;
                QImage image = LocalThumbnails::decodeScaled(path, edge, &error);
                if (image.isNull()) {
                    markUnreadable(path);
                    throw std::runtime_error(error.toStdString());
                }
                return image;
            };
            // Without a size class the shared cache has no place for the picture, so a photo is
            // decoded straight to the requested size and a video goes on to frame extraction.
            if (!sizeClass) {
                if (kind == CameraKind::video)
                    return std::nullopt;
                return LocalThumbnails::encode(decoded(size));
            }
            QImage image = SharedThumbnails::find(path, stamp->modifiedSeconds, size);
            if (image.isNull() && kind != CameraKind::video) {
                // Decoded at the edge of the class, not at the requested size, so that the stored
                // picture serves other requests of that class. With a class edge of 256 and a
                // request for 200, the 256 version is stored and the 200 one is scaled from it
                // below.
                image = decoded(sizeClass->edge);
                if (!SharedThumbnails::store(path, stamp->modifiedSeconds, stamp->size, size, image))
                    debugLog(kLogThumbnail, QStringLiteral("not kept in the shared cache: ") + path);
            }
            // Only a video gets here without an image, since a photo that fails to decode has
            // already thrown. None tells the code after the worker to extract a frame.
            if (image.isNull())
                return std::nullopt;
            return LocalThumbnails::encode(scaledWithin(image, size));
        });
    std::optional<QByteArray> bytes = co_await std::move(fromShared);
    if (bytes || item.kind != CameraKind::video)
        co_return bytes;

    // A video's frame comes from ffmpeg; it is then kept for every program.
    const int edge = sizeClass ? sizeClass->edge : size;
    std::optional<QByteArray> frame;
    // The exception is carried out of the handler because co_await is not allowed inside a catch
    // block, and marking the file has to be awaited.
    std::exception_ptr unreadable;
    try {
        QCoro::Task<std::optional<QByteArray>> making = LocalThumbnails::make(path, item.kind, edge);
        frame = co_await std::move(making);
    } catch (const UnreadableMedia&) {
        unreadable = std::current_exception();
    }
    // Only media reported as unreadable is marked. Any other exception passes straight through and
    // leaves no mark, so a passing problem does not block later attempts.
    if (unreadable) {
        QCoro::Task<void> marking = offThread([path] { markUnreadable(path); });
        co_await std::move(marking);
        std::rethrow_exception(unreadable);
    }
    if (!frame)
        co_return std::nullopt;
    QCoro::Task<QByteArray> keeping = offThread([path, size, sizeClass, frame = *frame] {
        const QImage image = QImage::fromData(frame);
        // If Qt cannot read the frame, the bytes are handed on untouched, neither stored nor
        // scaled.
        if (image.isNull())
            return frame;
        // Stored only while the file still exists and the size has a class; the caller gets its
        // thumbnail either way.
        if (const auto stamp = stampOf(path); stamp && sizeClass)
            SharedThumbnails::store(path, stamp->modifiedSeconds, stamp->size, size, image);
        return LocalThumbnails::encode(scaledWithin(image, size));
    });
    co_return co_await std::move(keeping);
}

} // namespace

DesktopMediaLibrary::DesktopMediaLibrary(Preferences& preferences, QObject* parent)
    : MediaLibrary(parent), m_preferences(preferences),
      m_thumbs([](LibraryItem item, int size) -> QCoro::Task<std::optional<QByteArray>> {
          // Every standard exception ends here as a log line and an empty result, so callers of
          // the thumbnail queue see a missing picture, not an error.
          try {
              auto making = makeThumbnail(std::move(item), size);
              co_return co_await std::move(making);
          } catch (const std::exception& e) {
              debugLog(kLogThumbnail, QString::fromUtf8(e.what()));
          }
          co_return std::nullopt;
      })
{
    // An already finished future, so that the first move finds a predecessor to wait for and
    // starts at once.
    m_lastMove = QtFuture::makeReadyFuture();
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    // Starting a running timer restarts it, so a burst of events, such as a large copy into a
    // folder, is announced once after it calms down.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_settle, &QTimer::timeout, this, &MediaLibrary::changed);
    connect(&m_preferences, &Preferences::changed, this, [this](const QString& key) {
        if (key == QLatin1String(kFoldersKey))
            Q_EMIT changed();
    });
}

DesktopMediaLibrary::~DesktopMediaLibrary() = default;

DesktopMediaLibrary& DesktopMediaLibrary::instance()
{
    static DesktopMediaLibrary library(Preferences::instance());
    return library;
}

QStringList DesktopMediaLibrary::defaultFolders()
{
    const QString home = QDir::cleanPath(QDir::homePath());
    QStringList folders;
    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::MoviesLocation}) {
        const QString folder = QDir::cleanPath(QStandardPaths::writableLocation(location));
        // The desktop's convention for a user folder that is switched off.
        if (!folder.isEmpty() && folder != home)
            folders.append(folder);
    }
    return normalFolders(folders);
}

// Reduces a list to absolute, cleaned folders where none lies inside another, keeping the order;
// otherwise a walk would list the same files twice. For example "/a/Pics", "/a/Pics/2020" and
// "/a/Pics/" leave just "/a/Pics". Relative paths are dropped.
QStringList DesktopMediaLibrary::normalFolders(const QStringList& folders)
{
    QStringList cleaned;
    for (const QString& folder : folders) {
        if (QDir::isAbsolutePath(folder))
            cleaned.append(QDir::cleanPath(folder));
    }
    QStringList result;
    for (const QString& folder : cleaned) {
        const bool covered = std::any_of(cleaned.cbegin(), cleaned.cend(), [&](const QString& other) {
            // The slash is part of the comparison so that "/a/Pics2" does not count as lying
            // inside "/a/Pics". The file system root needs its own case because it already ends in
            // a slash.
            return other != folder && (other == QLatin1String("/") || folder.startsWith(other + QLatin1Char('/')));
        });
        if (!covered && !result.contains(folder))
            result.append(folder);
    }
    return result;
}

// These folders take precedence over the stored ones until an empty list is set. The signal is
// sent directly, as no preference changes here.
void DesktopMediaLibrary::setFixedFolders(const QStringList& folders)
{
    m_fixed = normalFolders(folders);
    Q_EMIT changed();
}

QStringList DesktopMediaLibrary::folders() const
{
    if (!m_fixed.isEmpty())
        return m_fixed;
    const auto stored = m_preferences.getString(QString::fromLatin1(kFoldersKey));
    // Defaults apply only when nothing was ever stored. A stored empty list stays empty, so a user
    // can have no library folders at all.
    if (!stored)
        return defaultFolders();
    QStringList folders;
    for (const QJsonValue& value : QJsonDocument::fromJson(stored->toUtf8()).array()) {
        if (value.isString())
            folders.append(value.toString());
    }
    return normalFolders(folders);
}

// Sends no signal itself: the change reaches listeners through the preferences handler set up in
// the constructor. While fixed folders are set, the stored list has no effect.
void DesktopMediaLibrary::setFolders(const QStringList& folders)
{
    const QStringList normal = normalFolders(folders);
    m_preferences.setString(QString::fromLatin1(kFoldersKey),
                            QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(normal))
                                                  .toJson(QJsonDocument::Compact)));
    m_preferences.logIfNotSaved(QStringLiteral("media library folders"), normal.join(QLatin1Char(',')));
}

// Builds the same text as the folder walk does for its items: with the root "/data/Pictures", the
// folder "/data/Pictures/2020/May" gives "Pictures/2020/May". A folder outside every root gives
// just its own name. The two must stay in step.
QString DesktopMediaLibrary::placeOf(const QString& folder) const
{
    for (const QString& root : folders()) {
        const QString name = QFileInfo(root).fileName();
        if (folder == root)
            return name;
        if (folder.startsWith(root + QLatin1Char('/')))
            return name + folder.mid(root.size());
    }
    return QFileInfo(folder).fileName();
}

// Changes only the difference between the watched and the wanted folders, so folders that stay are
// watched without a break. Old ones are released before new ones are added, and empty lists are
// not passed on because Qt warns about them.
void DesktopMediaLibrary::watch(const QStringList& folders)
{
    const QStringList wanted = folders.size() > kMostWatchedFolders ? this->folders() : folders;
    const QSet<QString> want(wanted.cbegin(), wanted.cend());
    QStringList gone;
    for (const QString& watched : m_watcher.directories()) {
        if (!want.contains(watched))
            gone.append(watched);
    }
    if (!gone.isEmpty())
        m_watcher.removePaths(gone);
    const QStringList watched = m_watcher.directories();
    const QSet<QString> have(watched.cbegin(), watched.cend());
    QStringList added;
    for (const QString& folder : wanted) {
        if (!have.contains(folder))
            added.append(folder);
    }
    if (!added.isEmpty())
        m_watcher.addPaths(added);
}

QCoro::Task<QList<LibraryItem>> DesktopMediaLibrary::everything()
{
    // The library may be destroyed while the walk runs, so this guard is checked before any member
    // is touched again.
    QPointer<DesktopMediaLibrary> self(this);
    // Read here and not in the worker, because the folder list depends on members and preferences
    // that belong to this thread.
    const QStringList roots = folders();
    const QString timesFile =
        PlatformFolders::applicationSupport() + QLatin1Char('/') + QLatin1String(CaptureTimes::kFileName);
    QCoro::Task<Listing> walking = offThread([roots, timesFile] { return walk(roots, timesFile); });
    Listing listing = co_await std::move(walking);
    if (!self)
        co_return QList<LibraryItem>{};
    m_lastRead = listing.readFromFiles;
    watch(listing.folders);
    co_return std::move(listing.items);
}

QCoro::Task<std::optional<QByteArray>> DesktopMediaLibrary::thumbnail(LibraryItem item, int size)
{
    if (item.kind == CameraKind::audio)
        co_return std::nullopt;
    auto getting = m_thumbs.get(std::move(item), size);
    co_return co_await std::move(getting);
}

QCoro::Task<std::optional<QString>> DesktopMediaLibrary::file(LibraryItem item)
{
    return FolderMediaLibrary::existingFile(std::move(item));
}

// Follows an item through the moves made since it was listed: with A to B and B to C recorded, an
// item with id A comes back with id C and the folder of C. An item that never moved comes back
// unchanged. The limit of 64 steps ends the loop even if the records formed a circle.
LibraryItem DesktopMediaLibrary::current(LibraryItem item) const
{
    for (int hops = 0; hops < 64 && m_movedTo.contains(item.id); ++hops) {
        const QString path = pathOfFileId(m_movedTo.value(item.id));
        item.id = m_movedTo.value(item.id);
        item.folder = QFileInfo(path).absolutePath();
    }
    return item;
}

// Queues the caller behind the last move: it receives the future to wait for, and its own future
// becomes the one the next caller waits for. The caller must keep the returned pointer until its
// work is done, since dropping it lets the next one start.
std::shared_ptr<QPromise<void>> DesktopMediaLibrary::takeTurn(QFuture<void>& before)
{
    before = m_lastMove;
    // Finished when the holder lets go, however its move ends.
    auto turn = std::shared_ptr<QPromise<void>>(new QPromise<void>, [](QPromise<void>* promise) {
        // Finished explicitly, because a QPromise destroyed unfinished cancels its future instead
        // of completing it.
        promise->finish();
        delete promise;
    });
    turn->start();
    m_lastMove = turn->future();
    return turn;
}

QCoro::Task<int> DesktopMediaLibrary::moveTo(QList<LibraryItem> items, QString folder)
{
    QFuture<void> before;
    // Taken before the first suspension, so moves run in the order they were asked for. The
    // pointer lives in the coroutine frame and is released on return and on an exception alike.
    const auto turn = takeTurn(before);
    co_await before;
    QCoro::Task<int> moving = runMove(std::move(items), std::move(folder));
    co_return co_await std::move(moving);
}

QCoro::Task<int> DesktopMediaLibrary::runMove(QList<LibraryItem> items, QString folder)
{
    // Has to happen after the turn has come, because the moves waited for may have changed these
    // ids.
    for (LibraryItem& item : items)
        item = current(item);
    const QString trash = QString::fromLatin1(kTrashAlbum);
    QStringList toTrash, fromTrash;
    QList<LibraryItem> movers;
    for (const LibraryItem& item : items) {
        const QString path = pathOfFileId(item.id);
        if (path.isEmpty())
            continue;
        // The Trash as target wins; otherwise an item already in the Trash is put back, whatever
        // folder was named; the rest are plain moves. Items without a file path are skipped and
        // not counted.
        if (folder == trash)
            toTrash.append(path);
        else if (item.folder == trash)
            fromTrash.append(path);
        else
            movers.append(item);
    }
    QPointer<DesktopMediaLibrary> self(this);
    // A shared copy keeps the Trash alive across the suspensions below, even if the library lets
    // go of it.
    std::shared_ptr<LibraryTrash> bin = m_trash;
    int moved = 0;
    if (!toTrash.isEmpty() || !fromTrash.isEmpty()) {
        if (!bin) {
            debugLog(kLogFile, QStringLiteral("no Trash to move items to"));
        } else {
            if (!toTrash.isEmpty()) {
                QCoro::Task<QStringList> putting = bin->put(toTrash);
                moved += int((co_await std::move(putting)).size());
            }
            if (!fromTrash.isEmpty()) {
                QCoro::Task<QStringList> bringing = bin->putBack(fromTrash);
                moved += int((co_await std::move(bringing)).size());
            }
        }
    }
    if (!movers.isEmpty() && QDir::isAbsolutePath(folder)) {
        QCoro::Task<Moves> moving = offThread([movers, folder] {
            Moves moves;
            const QString target = QDir::cleanPath(folder);
            for (const LibraryItem& item : movers) {
                const QString path = pathOfFileId(item.id);
                // A file already in the target folder would collide with itself and end up under a
                // numbered name, so it is left alone and not counted as moved.
                if (QFileInfo(path).absolutePath() == target)
                    continue;
                try {
                    moves.newIds.insert(item.id, fileIdOf(moveUnderFreeName(path, target)));
                } catch (const FileSystemError& e) {
                    moves.errors.append(e.message() + QStringLiteral(": ") + e.path());
                }
            }
            return moves;
        });
        const Moves moves = co_await std::move(moving);
        for (const QString& error : moves.errors)
            debugLog(kLogFile, error);
        moved += int(moves.newIds.size());
        if (self && !moves.newIds.isEmpty()) {
            for (auto it = moves.newIds.cbegin(); it != moves.newIds.cend(); ++it) {
                // The new id is removed as a key because it now names a file that is really there.
                // After A moved to B and then back to A, the records hold only B to A; keeping A
                // to B as well would make a circle.
                m_movedTo.insert(it.key(), it.value());
                m_movedTo.remove(it.value());
            }
            // Sent after the records are updated, so a listener that looks up an item finds its
            // new place.
            Q_EMIT renamed(moves.newIds);
        }
    }
    co_return moved;
}

// Puts items into the Trash, in turn with the moves, and answers with the ids of those that the
// Trash reports as taken. Items that could not be moved are missing from the answer, and without a
// Trash it is empty.
QCoro::Task<QSet<QString>> DesktopMediaLibrary::deleteItems(QList<LibraryItem> items)
{
    QFuture<void> before;
    const auto turn = takeTurn(before);
    co_await before;
    // The ids answered are the ones asked about, though a move may have
    // changed them meanwhile.
    QHash<QString, QString> askedIdOf;
    for (const LibraryItem& asked : items) {
        const LibraryItem item = current(asked);
        // Items already in the Trash are the Trash's to delete for good.
        if (item.folder != QLatin1String(kTrashAlbum) && !pathOfFileId(item.id).isEmpty())
            askedIdOf.insert(pathOfFileId(item.id), asked.id);
    }
    QSet<QString> deleted;
    if (askedIdOf.isEmpty())
        co_return deleted;
    std::shared_ptr<LibraryTrash> bin = m_trash;
    if (!bin) {
        debugLog(kLogFile, QStringLiteral("no Trash to move items to"));
        co_return deleted;
    }
    QCoro::Task<QStringList> putting = bin->put(askedIdOf.keys());
    // Translates each path back to the id the caller used: if A was renamed to B before this turn,
    // the Trash reports the path of B and the answer holds A.
    for (const QString& path : co_await std::move(putting))
        deleted.insert(askedIdOf.value(path, fileIdOf(path)));
    co_return deleted;
}

// Copies the file into the user's camera folder for its kind, leaving the source in place. A taken
// title leads to another free name, and a failed copy reaches the caller as an exception.
QCoro::Task<void> DesktopMediaLibrary::save(QString path, QString title, bool isVideo)
{
    QCoro::Task<QString> copying = offThread([path, title, isVideo] {
        return copyUnderFreeName(path, userCameraFolder(isVideo), title);
    });
    co_await std::move(copying);
}

// Answers at once, as nothing has to be requested from the user before the folders are read.
QCoro::Task<bool> DesktopMediaLibrary::ask()
{
    co_return true;
}

QCoro::Task<bool> DesktopMediaLibrary::canDeleteWithoutAsking()
{
    // A desktop has no system confirmation for deleting library items.
    co_return true;
}

} // namespace norvo
