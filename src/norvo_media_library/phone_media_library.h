#pragma once

#include <memory>

#include <QHash>

#include "norvo_media/services/media_library.h"
#include "norvo_media_library/photo_library_component.h"
#include "norvo_media_library/thumbnail_cache.h"

namespace norvo {

/** @brief The phone's photo library: lists nothing where the phone's library is unreachable, yet serves thumbnails and files of the items it is given. */
class PhoneMediaLibrary : public MediaLibrary
{
    Q_OBJECT
public:
    // The one library of the app, created on first use, with no component
    // (the desktop cannot reach a phone's library).
    static PhoneMediaLibrary& instance();

    explicit PhoneMediaLibrary(std::unique_ptr<PhotoLibraryComponent> component = {},
                               QObject* parent = nullptr);
    ~PhoneMediaLibrary() override;

    QCoro::Task<QList<LibraryItem>> everything() override;
    QCoro::Task<std::optional<QByteArray>> thumbnail(LibraryItem item, int size) override;
    QCoro::Task<std::optional<QString>> file(LibraryItem item) override;
    QCoro::Task<int> moveTo(QList<LibraryItem> items, QString folder) override;
    QCoro::Task<QSet<QString>> deleteItems(QList<LibraryItem> items) override;
    QCoro::Task<bool> ask() override;
    QCoro::Task<bool> canDeleteWithoutAsking() override;

    // Keys ("id@size") of the ready thumbnails, least recently used first.
    QStringList cachedThumbnails() const { return m_thumbs.keys(); }

private:
    QCoro::Task<std::optional<PhotoLibraryComponent::Handle>> asset(QString id);
    QCoro::Task<std::optional<QByteArray>> makeThumbnail(LibraryItem item, int size);
    QCoro::Task<std::optional<QString>> lookUpFile(LibraryItem item);

    std::shared_ptr<PhotoLibraryComponent> m_component;
    QHash<QString, PhotoLibraryComponent::Handle> m_assets;
    ThumbnailCache m_thumbs;
};

/** @brief Puts the phone media library in place as the app's library. */
class NorvoMediaLibrary
{
public:
    // Both the entry point and the plug-in registration call it; the second
    // call finds the phone library already in place and changes nothing.
    static void install();
};

} // namespace norvo
