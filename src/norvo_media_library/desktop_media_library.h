#pragma once

#include <memory>

#include <QFileSystemWatcher>
#include <QFuture>
#include <QHash>
#include <QPromise>
#include <QStringList>
#include <QTimer>

#include "norvo_media/services/media_library.h"
#include "norvo_media_library/thumbnail_cache.h"

namespace norvo {

class LibraryTrash;
class Preferences;

/** @brief The user's own photos and videos on a desktop: every picture and video under the library folders (by default Pictures and Videos).
 *
 * An item is its file ("file:" + path), taken when the file says it was
 * (remembered between runs), in the album that is its folder. Albums are
 * folders: moving an item moves its file, so it stays moved after a
 * restart. Deleting puts the file into the app's Trash, never off the
 * disk. Thumbnails come from and go to the desktop's shared thumbnail
 * cache. Folders are watched, so files added or removed by other programs
 * show without a restart. */
class DesktopMediaLibrary : public MediaLibrary
{
    Q_OBJECT
public:
    // The preference key holding the folders as a JSON array of paths; when
    // absent the library is the user's Pictures and Videos folders.
    static constexpr const char* kFoldersKey = "norvo_media_library.folders";
    // The identity of the album that stands for the app's Trash.
    static constexpr const char* kTrashAlbum = "trash:";

    explicit DesktopMediaLibrary(Preferences& preferences, QObject* parent = nullptr);
    ~DesktopMediaLibrary() override;

    // The app's library, made on first use with the app's preferences.
    static DesktopMediaLibrary& instance();

    // The user's Pictures and Videos folders from the desktop's user
    // folders (their default names when none are set); one named as the
    // home folder itself means "not set" and is left out.
    static QStringList defaultFolders();
    QStringList folders() const;
    // Stores the folders (duplicates and folders inside another dropped).
    void setFolders(const QStringList& folders);
    // Folders used in place of the stored ones for this run, not stored
    // (a demo or test folder); an empty list goes back to the stored ones.
    void setFixedFolders(const QStringList& folders);
    bool foldersFixed() const { return !m_fixed.isEmpty(); }
    // The stored folders without nesting or repeats, in order.
    static QStringList normalFolders(const QStringList& folders);

    // Where deleted items go; without one, nothing is deleted.
    void setTrash(std::shared_ptr<LibraryTrash> trash) { m_trash = std::move(trash); }

    // The readable name of a folder: the library folder's name, then the
    // path below it ("Pictures/Holidays").
    QString placeOf(const QString& folder) const;

    bool onThisComputer() const override { return true; }
    std::optional<QString> trashAlbum() const override { return QString::fromLatin1(kTrashAlbum); }
    QCoro::Task<QList<LibraryItem>> everything() override;
    QCoro::Task<std::optional<QByteArray>> thumbnail(LibraryItem item, int size) override;
    QCoro::Task<std::optional<QString>> file(LibraryItem item) override;
    // Moves the files into the folder (made when missing), never replacing
    // a file: a taken name gets a number. Into the Trash album the files go
    // to the Trash; out of it they come back from there.
    QCoro::Task<int> moveTo(QList<LibraryItem> items, QString folder) override;
    // Puts the files into the app's Trash.
    QCoro::Task<QSet<QString>> deleteItems(QList<LibraryItem> items) override;
    QCoro::Task<bool> ask() override;
    QCoro::Task<bool> canDeleteWithoutAsking() override;
    // Copies the file into a "Camera" folder in the user's Pictures folder
    // (photos) or Videos folder (videos), under `title` or the first
    // numbered form of it that is free. Nothing is asked first: askToAdd
    // answers full.
    QCoro::Task<void> save(QString path, QString title, bool isVideo) override;

    // The number of files whose capture time the last listing read from the
    // file itself (the rest came from the remembered times).
    int lastReadCount() const { return m_lastRead; }

private:
    void watch(const QStringList& folders);
    // The item as it is now: a move queued before this one may have given
    // its file a new path.
    LibraryItem current(LibraryItem item) const;
    QCoro::Task<int> runMove(QList<LibraryItem> items, QString folder);
    // This move's place in the line: `before` completes when the previous
    // move ends; the turn ends when the returned holder is let go.
    std::shared_ptr<QPromise<void>> takeTurn(QFuture<void>& before);

    // Moves run one after another, in the order asked: an undo asked while
    // its move still runs must find the file where that move put it.
    QFuture<void> m_lastMove;
    QHash<QString, QString> m_movedTo;

    Preferences& m_preferences;
    QStringList m_fixed;
    std::shared_ptr<LibraryTrash> m_trash;
    ThumbnailCache m_thumbs;
    QFileSystemWatcher m_watcher;
    // Other programs change folders in bursts (a camera import): one
    // listing after the burst, not one per file.
    QTimer m_settle;
    int m_lastRead = 0;
};

} // namespace norvo
