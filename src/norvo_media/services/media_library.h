#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include "norvo_media/services/camera_kind.h"

namespace norvo {

/** @brief One photo, video or other item of the photo library; a value, never changed once made. */
struct LibraryItem
{
    // "file:" + an absolute path for a plain file, "ios:" + the phone
    // library's asset identifier for an item of that library.
    QString id;
    CameraKind kind = CameraKind::image;
    QDateTime taken;
    // Identity of the folder (album) that holds the item now.
    QString folder;
    // Readable name of that folder; never absent, may be empty.
    QString place;
    qint64 size = 0;
    // The name a phone library gives the item. Items of files leave it
    // empty: their name is the end of their id, and a library of fifty
    // thousand photos need not hold every name twice.
    QString givenName;

    // The name shown: the given name, else the file name at the end of the id.
    QString name() const;

    bool operator==(const LibraryItem&) const = default;
};

/** @brief The answer to a request for leave to add new photos and videos. */
enum class AddAccess {
    full,
    limited,
    refused,
};

/** @brief The photo library the app works on; the plain library has no items, an installed one replaces it. */
class MediaLibrary : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kFilePrefix = "file:";
    static constexpr const char* kPhonePrefix = "ios:";

    // The library in use: a plain MediaLibrary until another is set.
    static MediaLibrary& instance();
    // Puts a library in use without taking ownership (it must outlive its
    // use); null brings the plain library back.
    static void setInstance(MediaLibrary* library);

    explicit MediaLibrary(QObject* parent = nullptr);
    ~MediaLibrary() override;

    // True while the user has not given access to the photo library.
    virtual bool needsAccess() const { return false; }
    // The library is the computer's own folders, not a phone's photos: the
    // texts that name the phone name the computer instead.
    virtual bool onThisComputer() const { return false; }

    // Every item, in the library's order (oldest first, so the filer's daily
    // queue walks it from the end).
    virtual QCoro::Task<QList<LibraryItem>> everything();
    // Encoded picture of the item, at most size x size pixels, or none.
    virtual QCoro::Task<std::optional<QByteArray>> thumbnail(LibraryItem item, int size);
    // Absolute path of a local file with the item's full content, or none.
    virtual QCoro::Task<std::optional<QString>> file(LibraryItem item);
    // Moves the items into the folder with that identity; how many moved.
    virtual QCoro::Task<int> moveTo(QList<LibraryItem> items, QString folder);
    // Deletes the items for good; the ids really deleted (the user may refuse some).
    virtual QCoro::Task<QSet<QString>> deleteItems(QList<LibraryItem> items);
    // Asks the user for access; whether it is given.
    virtual QCoro::Task<bool> ask();
    virtual QCoro::Task<bool> canDeleteWithoutAsking();
    // The identity of an album that stands for the app's own Trash, where a
    // library whose deletions go there keeps them; none for a library
    // that keeps deleted items in its own albums.
    virtual std::optional<QString> trashAlbum() const { return std::nullopt; }

    // Copies the file at `path` into the library under the name `title`, as a
    // video or a photo; the source stays as it was. Throws when it could not
    // (the plain library has nowhere to put it).
    virtual QCoro::Task<void> save(QString path, QString title, bool isVideo);
    // Asks for leave to add items. A library that has no such permission
    // answers full.
    virtual QCoro::Task<AddAccess> askToAdd();

    // The path of a "file:" id, or an empty text for any other id.
    static QString pathOfFileId(const QString& id);
    static QString fileIdOf(const QString& absolutePath);

Q_SIGNALS:
    void changed();
    // Items got new ids by a move (a library whose ids are paths): old id
    // to new id.
    void renamed(const QHash<QString, QString>& newIds);
};

} // namespace norvo
