/*
 * Keeps the pointer to the library in use and gives the answers of an empty one. instance returns
 * the installed library, or a plain one built when first needed. The base methods report nothing
 * found, nothing changed or no permission, apart from save, which throws, and askToAdd, which
 * answers full.
 */
#include "norvo_media/services/media_library.h"

#include <stdexcept>

namespace norvo {

namespace {

MediaLibrary*& current()
{
    static MediaLibrary* s_current = nullptr;
    return s_current;
}

MediaLibrary& plain()
{
    static MediaLibrary s_plain;
    return s_plain;
}

} // namespace

MediaLibrary& MediaLibrary::instance()
{
    MediaLibrary* library = current();
    return library ? *library : plain();
}

void MediaLibrary::setInstance(MediaLibrary* library)
{
    current() = library;
}

MediaLibrary::MediaLibrary(QObject* parent) : QObject(parent) {}

MediaLibrary::~MediaLibrary()
{
    // A library that goes away while in use must not leave a dangling instance.
    if (current() == this)
        current() = nullptr;
}

QCoro::Task<QList<LibraryItem>> MediaLibrary::everything()
{
    co_return QList<LibraryItem>{};
}

QCoro::Task<std::optional<QByteArray>> MediaLibrary::thumbnail(LibraryItem, int)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> MediaLibrary::file(LibraryItem)
{
    co_return std::nullopt;
}

QCoro::Task<int> MediaLibrary::moveTo(QList<LibraryItem>, QString)
{
    co_return 0;
}

QCoro::Task<QSet<QString>> MediaLibrary::deleteItems(QList<LibraryItem>)
{
    co_return QSet<QString>{};
}

QCoro::Task<bool> MediaLibrary::ask()
{
    co_return false;
}

QCoro::Task<bool> MediaLibrary::canDeleteWithoutAsking()
{
    co_return false;
}

QCoro::Task<void> MediaLibrary::save(QString, QString, bool)
{
    // The co_return below makes this a coroutine, so the exception is kept in the task and reaches
    // the caller at co_await, not at the call.
    throw std::runtime_error("this photo library cannot add items");
    co_return;
}

QCoro::Task<AddAccess> MediaLibrary::askToAdd()
{
    co_return AddAccess::full;
}

QString LibraryItem::name() const
{
    if (!givenName.isEmpty() || !id.startsWith(QLatin1String(MediaLibrary::kFilePrefix)))
        return givenName;
    // The id "file:/a/b.jpg" gives "b.jpg". Without a slash lastIndexOf returns -1, so the whole
    // id comes back, prefix included.
    return id.mid(id.lastIndexOf(QLatin1Char('/')) + 1);
}

QString MediaLibrary::pathOfFileId(const QString& id)
{
    const QLatin1String prefix(kFilePrefix);
    return id.startsWith(prefix) ? id.mid(prefix.size()) : QString();
}

QString MediaLibrary::fileIdOf(const QString& absolutePath)
{
    return QLatin1String(kFilePrefix) + absolutePath;
}

} // namespace norvo
