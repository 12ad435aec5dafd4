#pragma once

#include <QHash>
#include <QSet>

#include "norvo_media/services/media_library.h"
#include "norvo_media_library/thumbnail_cache.h"

namespace norvo {

/** @brief A photo library over a folder of real files, for demos and for proving the filer where no phone library exists.
 *
 * Every picture, video and sound file under the root is an item with a
 * "file:" id, taken at its modification time; the subfolder that holds it
 * is its album. Albums behave as a phone's do: moving an item to another
 * album changes its album, not its file, so its id stays the same. */
class FolderMediaLibrary : public MediaLibrary
{
    Q_OBJECT
public:
    explicit FolderMediaLibrary(QString root, QObject* parent = nullptr);
    ~FolderMediaLibrary() override;

    QString root() const { return m_root; }

    // Items oldest first (ties by id). Throws std::runtime_error when the
    // root is not a readable folder.
    QCoro::Task<QList<LibraryItem>> everything() override;
    QCoro::Task<std::optional<QByteArray>> thumbnail(LibraryItem item, int size) override;
    QCoro::Task<std::optional<QString>> file(LibraryItem item) override;
    // Album identities are free texts; a subfolder's own identity is its
    // absolute path. Items whose file is gone are not moved.
    QCoro::Task<int> moveTo(QList<LibraryItem> items, QString folder) override;
    // Removes the files; ids whose file could not be removed, or that the
    // user refused, are left out of the result.
    QCoro::Task<QSet<QString>> deleteItems(QList<LibraryItem> items) override;
    QCoro::Task<bool> ask() override;
    QCoro::Task<bool> canDeleteWithoutAsking() override;
    // Copies the file into the "Camera" folder under the root, under `title`
    // or the first numbered form of it that is free.
    QCoro::Task<void> save(QString path, QString title, bool isVideo) override;

    // Stands in for a user who answers "no" to the system's confirmation for
    // these ids (the one step of a phone library a desktop cannot perform).
    void refuseDeletionOf(QSet<QString> ids) { m_refused = std::move(ids); }

    // The path of a "file:" item when a file is there, else none.
    static QCoro::Task<std::optional<QString>> existingFile(LibraryItem item);
    // The kind a file's name extension says it is; an unknown one is none.
    static std::optional<CameraKind> kindOf(const QString& fileName);
    // The readable name of an album: its path below the root, or the identity itself.
    QString placeOf(const QString& folder) const;

private:
    QString m_root;
    // Albums the items were moved to, by id; an item not here is in the
    // folder that holds its file.
    QHash<QString, QString> m_albums;
    QSet<QString> m_refused;
    ThumbnailCache m_thumbs;
};

} // namespace norvo
