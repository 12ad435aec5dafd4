/*
 * Answers thumbnail and file requests for two sorts of item, and chooses the media library the app
 * uses. Ids that hold a file path are served from the disk; other ids are turned into a handle by
 * asset(), and the photo library component does the rest. Failures while making a thumbnail or
 * looking up a file are logged and reach the caller as "none". Work that waits on the component
 * holds its own shared pointer to it, so the component outlives the wait.
 */
#include "norvo_media_library/phone_media_library.h"

#include <exception>

#include <QFileInfo>
#include <QPointer>

#include "norvo_media_library/desktop_media_library.h"
#include "norvo_media_library/folder_media_library.h"
#include "norvo_media_library/local_thumbnails.h"
#include "platform/debug_log.h"
#include "platform/device.h"
#include "platform/off_thread.h"

namespace norvo {

namespace {

// The pointer must not be null, since rethrowing a null one is undefined. Both callers fill it
// with current_exception() inside a catch block, and reach this only after that block has run.
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

} // namespace

PhoneMediaLibrary& PhoneMediaLibrary::instance()
{
    static PhoneMediaLibrary s_library;
    return s_library;
}

// The thumbnail maker captures `this`, so makeThumbnail() can use the component and the remembered
// handles.
PhoneMediaLibrary::PhoneMediaLibrary(std::unique_ptr<PhotoLibraryComponent> component,
                                     QObject* parent)
    : MediaLibrary(parent), m_component(std::move(component)),
      m_thumbs([this](LibraryItem item, int size) { return makeThumbnail(std::move(item), size); })
{
}

PhoneMediaLibrary::~PhoneMediaLibrary() = default;

QCoro::Task<QList<LibraryItem>> PhoneMediaLibrary::everything()
{
    co_return QList<LibraryItem>{};
}

QCoro::Task<std::optional<QByteArray>> PhoneMediaLibrary::thumbnail(LibraryItem item, int size)
{
    // Sound has no picture, and asking would only fill the cache with misses.
    if (item.kind == CameraKind::audio)
        co_return std::nullopt;
    auto getting = m_thumbs.get(std::move(item), size);
    co_return co_await std::move(getting);
}

// Finds the component's handle for an id, looking first among those already found. Only successes
// are remembered, so an id that gave nothing is asked for again next time. An id without the phone
// prefix, or a library without a component, gives none.
QCoro::Task<std::optional<PhotoLibraryComponent::Handle>> PhoneMediaLibrary::asset(QString id)
{
    if (auto known = m_assets.constFind(id); known != m_assets.constEnd())
        co_return known.value();
    const QLatin1String prefix(kPhonePrefix);
    if (!id.startsWith(prefix) || !m_component)
        co_return std::nullopt;
    std::shared_ptr<PhotoLibraryComponent> component = m_component;
    QPointer<PhoneMediaLibrary> self(this);
    // The component knows its assets without the prefix, so only the text after it is passed on.
    auto lookingUp = component->assetFromIdentifier(id.mid(prefix.size()));
    const std::optional<PhotoLibraryComponent::Handle> handle = co_await std::move(lookingUp);
    // The library may have gone during the lookup; the handle is still returned, but m_assets may
    // be touched only while `self` is set.
    if (handle && self)
        m_assets.insert(id, *handle);
    co_return handle;
}

// A file id goes to LocalThumbnails and the rest to the component, with `size` as both width and
// height. The waits sit inside the try block, so a failure during them is caught as well.
QCoro::Task<std::optional<QByteArray>> PhoneMediaLibrary::makeThumbnail(LibraryItem item, int size)
{
    std::exception_ptr failure;
    try {
        const QString path = pathOfFileId(item.id);
        if (!path.isEmpty()) {
            auto making = LocalThumbnails::make(path, item.kind, size);
            co_return co_await std::move(making);
        }
        std::shared_ptr<PhotoLibraryComponent> component = m_component;
        auto lookingUp = asset(item.id);
        const auto handle = co_await std::move(lookingUp);
        // The handle is empty for an unknown id, and the component may be null even when a handle
        // was remembered, so both are checked before the call.
        if (!handle || !component)
            co_return std::nullopt;
        auto asking = component->thumbnailData(*handle, size, size);
        co_return co_await std::move(asking);
    } catch (...) {
        failure = std::current_exception();
    }
    debugLog(QStringLiteral("media library thumbnail"), describe(failure));
    co_return std::nullopt;
}

// Wraps lookUpFile() so that no exception from it reaches the caller. A missing file and a failed
// lookup both give none; only the failure leaves a line in the log.
QCoro::Task<std::optional<QString>> PhoneMediaLibrary::file(LibraryItem item)
{
    std::exception_ptr failure;
    try {
        auto lookingUp = lookUpFile(std::move(item));
        co_return co_await std::move(lookingUp);
    } catch (...) {
        failure = std::current_exception();
    }
    debugLog(QStringLiteral("media library file"), describe(failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> PhoneMediaLibrary::lookUpFile(LibraryItem item)
{
    const QString path = pathOfFileId(item.id);
    if (!path.isEmpty()) {
        // A stat can stall on a sleeping disk or a network folder.
        QCoro::Task<bool> checking = offThread([path] { return QFileInfo(path).isFile(); });
        const bool exists = co_await std::move(checking);
        co_return exists ? std::optional<QString>(path) : std::nullopt;
    }
    std::shared_ptr<PhotoLibraryComponent> component = m_component;
    auto lookingUp = asset(item.id);
    const auto handle = co_await std::move(lookingUp);
    if (!handle || !component)
        co_return std::nullopt;
    // The component is asked for a file only here, after the id proved to hold no path of its own.
    auto asking = component->fileOf(*handle);
    co_return co_await std::move(asking);
}

QCoro::Task<int> PhoneMediaLibrary::moveTo(QList<LibraryItem>, QString)
{
    co_return 0;
}

QCoro::Task<QSet<QString>> PhoneMediaLibrary::deleteItems(QList<LibraryItem>)
{
    co_return QSet<QString>{};
}

QCoro::Task<bool> PhoneMediaLibrary::ask()
{
    co_return false;
}

QCoro::Task<bool> PhoneMediaLibrary::canDeleteWithoutAsking()
{
    co_return false;
}

// Can be called again without harm: once a phone or desktop library is in place, it returns before
// reading the environment, so a folder variable changed later has no effect. Any other current
// library is replaced.
void NorvoMediaLibrary::install()
{
    MediaLibrary& current = MediaLibrary::instance();
    if (qobject_cast<PhoneMediaLibrary*>(&current) || qobject_cast<DesktopMediaLibrary*>(&current))
        return;
    if (Device::runsOnPhone()) {
        MediaLibrary::setInstance(&PhoneMediaLibrary::instance());
        return;
    }
    DesktopMediaLibrary& desktop = DesktopMediaLibrary::instance();
    // Tests and demos name a folder of their own in place of the user's.
    const QString folder = qEnvironmentVariable("NORVO_PHOTO_LIBRARY");
    // A relative name is fixed against the current folder now: "demo" in /work becomes
    // "/work/demo". This comes before setInstance(), so whoever gets the library from there finds
    // the folder already set.
    if (!folder.isEmpty())
        desktop.setFixedFolders({QFileInfo(folder).absoluteFilePath()});
    MediaLibrary::setInstance(&desktop);
}

} // namespace norvo
