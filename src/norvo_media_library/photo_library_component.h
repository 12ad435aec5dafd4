#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include <QCoroTask>

namespace norvo {

/** @brief The phone's photo-library component as the phone media library uses it; the desktop has none. */
class PhotoLibraryComponent
{
public:
    // An opaque handle of one asset, as the component gives it.
    using Handle = QString;

    virtual ~PhotoLibraryComponent() = default;

    // The asset with the library's own identifier, or none.
    virtual QCoro::Task<std::optional<Handle>> assetFromIdentifier(QString identifier) = 0;
    // Encoded picture of the asset fitted in width x height, or none.
    virtual QCoro::Task<std::optional<QByteArray>> thumbnailData(Handle asset, int width,
                                                                 int height) = 0;
    // A local file with the asset's full content, or none.
    virtual QCoro::Task<std::optional<QString>> fileOf(Handle asset) = 0;
};

} // namespace norvo
