#include "norvo_files/services/file_browser.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QDir>

#include "norvo_files/services/files_settings.h"
#include "norvo_files/services/private/dir_reader.h"
#include "platform/debug_log.h"
#include "platform/file_system_error.h"
#include "platform/method_channel.h"
#include "platform/off_thread.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvo {

namespace {

const QString kLog = QStringLiteral("files");

std::optional<RootPlaces>& placesOverride()
{
    static std::optional<RootPlaces> places;
    return places;
}

bool isFolder(const QString& path)
{
    struct stat st;
    return ::stat(TrashPaths::toNative(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

qint64 nanos(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// Names as read: one buffer for all of them, so a 100,000-entry folder
// costs two allocations here instead of 100,000.
struct RawNames
{
    std::string bytes;
    std::vector<std::pair<quint32, unsigned char>> at; // start in `bytes`, d_type
    const char* name(size_t i) const { return bytes.data() + at[i].first; }
};

// The first eight UTF-16 units of a name, lower-cased as compareNames
// lower-cases them, packed so that comparing two prefixes is two integer
// comparisons; none when a unit there needs compareNames' slow path.
struct NamePrefix
{
    quint64 high = 0;
    quint64 low = 0;
    auto operator<=>(const NamePrefix&) const = default;
};

std::optional<NamePrefix> prefixOf(const QString& name)
{
    NamePrefix key;
    const qsizetype n = std::min<qsizetype>(name.size(), 8);
    const QChar* p = name.constData();
    for (qsizetype i = 0; i < 8; ++i) {
        char16_t c = 0;
        if (i < n) {
            c = p[i].unicode();
            if (c < 0x80) {
                if (c >= 'A' && c <= 'Z')
                    c += 32;
            } else if (QChar::isSurrogate(c) || c == 0x130) {
                return std::nullopt;
            } else {
                c = char16_t(QChar::toLower(char32_t(c)));
            }
        }
        quint64& half = i < 4 ? key.high : key.low;
        half = (half << 16) | c;
    }
    return key;
}

// Folders first, then by name. Sorting small records that carry a prefix
// of the name settles most comparisons without touching the names, which
// is most of the time a big folder takes to sort.
std::vector<FileEntry> sortedEntries(std::vector<FileEntry> entries)
{
    struct Slot
    {
        NamePrefix prefix;
        quint32 index;
        bool file;
        bool prefixed; // false for the rare name that prefixOf cannot pack
    };
    std::vector<Slot> slots;
    slots.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::optional<NamePrefix> prefix = prefixOf(entries[i].name);
        slots.push_back({prefix.value_or(NamePrefix{}), quint32(i), !entries[i].isFolder(),
                         prefix.has_value()});
    }
    // Different prefixes order two names as their whole texts would, so
    // this agrees with nameLess everywhere.
    auto before = [&](const Slot& a, const Slot& b) {
        if (a.file != b.file)
            return b.file;
        if (a.prefixed && b.prefixed && a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return FileBrowser::nameLess(entries[a.index].name, entries[b.index].name);
    };
    std::sort(slots.begin(), slots.end(), before);
    std::vector<FileEntry> result;
    result.reserve(entries.size());
    for (const Slot& slot : slots)
        result.push_back(std::move(entries[slot.index]));
    return result;
}

} // namespace

RootPlaces RootPlaces::current()
{
    RootPlaces p;
    p.home = QDir::homePath();
    p.system = QStringLiteral("/");
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        if (const passwd* pw = ::getpwuid(::getuid()))
            user = QString::fromLocal8Bit(pw->pw_name);
    }
    if (!user.isEmpty()) {
        p.volumeParents << QStringLiteral("/media/") + user << QStringLiteral("/run/media/") + user;
    }
    p.volumeParents << QStringLiteral("/mnt");
    return p;
}

QList<FileRoot> FileBrowser::rootsIn(const RootPlaces& places)
{
    QList<FileRoot> roots;
    auto add = [&](const QString& path, const QString& label) {
        if (path.isEmpty() || !isFolder(path))
            return;
        for (const FileRoot& r : roots)
            if (TrashPaths::inside(r.path, path) && TrashPaths::inside(path, r.path))
                return; // the same folder under another spelling
        roots.append({path, label});
    };
    add(places.home, QStringLiteral("Home"));
    add(places.system, QStringLiteral("Computer"));
    for (const QString& parent : places.volumeParents) {
        // Most machines have only some of the usual mount folders: a missing
        // one is not a failure worth a log line.
        if (!isFolder(parent))
            continue;
        const FolderListing volumes = listSync(parent, true);
        for (const FileEntry& v : volumes.folders)
            add(volumes.pathOf(v), v.name);
    }
    return roots;
}

void FileBrowser::setRootPlacesForTesting(std::optional<RootPlaces> places)
{
    placesOverride() = std::move(places);
}

QCoro::Task<QList<FileRoot>> FileBrowser::roots()
{
    const RootPlaces places = placesOverride().value_or(RootPlaces::current());
    QCoro::Task<QList<FileRoot>> found = offThread([places] { return rootsIn(places); });
    co_return co_await std::move(found);
}

int FileBrowser::compareNames(const QString& a, const QString& b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar* pa = a.constData();
    const QChar* pb = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        char16_t ca = pa[i].unicode(), cb = pb[i].unicode();
        if (ca == cb)
            continue;
        if (ca < 0x80 && cb < 0x80) {
            if (ca >= 'A' && ca <= 'Z')
                ca += 32;
            if (cb >= 'A' && cb <= 'Z')
                cb += 32;
        } else if (QChar::isSurrogate(ca) || QChar::isSurrogate(cb) || ca == 0x130 || cb == 0x130) {
            // Only these can lower-case to another length; compare the whole
            // lower-cased texts from here (the prefixes are equal).
            return QStringView(a).mid(i).toString().toLower().compare(
                QStringView(b).mid(i).toString().toLower(), Qt::CaseSensitive);
        } else {
            ca = char16_t(QChar::toLower(char32_t(ca)));
            cb = char16_t(QChar::toLower(char32_t(cb)));
        }
        if (ca != cb)
            return int(ca) - int(cb);
    }
    return int(a.size() > b.size()) - int(a.size() < b.size());
}

bool FileBrowser::nameLess(const QString& a, const QString& b)
{
    return compareNames(a, b) < 0;
}

FolderListing FileBrowser::listSync(const QString& path, bool hideHidden)
{
    FolderListing listing;
    listing.folder = path;
    const QByteArray native = TrashPaths::toNative(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        listing.error = QString::fromLocal8Bit(std::strerror(errno));
        debugLog(kLog, listing.error % QStringLiteral(" ") % path);
        return listing;
    }
    RawNames raw;
    std::vector<char> buffer;
    const int readError = detail::forEachEntry(fd, buffer, [&](const char* name, unsigned char type) {
        if (hideHidden && name[0] == '.')
            return;
        if (type != DT_DIR && type != DT_REG && type != DT_UNKNOWN)
            return; // links and special files are not listed
        raw.at.emplace_back(quint32(raw.bytes.size()), type);
        raw.bytes.append(name, std::strlen(name) + 1);
    });
    if (readError) {
        listing.error = QString::fromLocal8Bit(std::strerror(readError));
        debugLog(kLog, listing.error % QStringLiteral(" ") % path);
    }

    const size_t count = raw.at.size();
    // Folders first, then by name: each half is put in this order where it
    // was read, so that joining the halves is one merge.
    auto before = [](const FileEntry& a, const FileEntry& b) {
        if (a.kind != b.kind)
            return a.isFolder();
        return nameLess(a.name, b.name);
    };
    auto readRange = [&](size_t from, size_t to) {
        std::vector<FileEntry> entries;
        entries.reserve(to - from);
        struct stat st;
        for (size_t i = from; i < to; ++i) {
            const char* name = raw.name(i);
            FileEntry e;
            if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISDIR(st.st_mode))
                    e.kind = FileEntry::Kind::folder;
                else if (!S_ISREG(st.st_mode))
                    continue; // replaced by a link or something else since it was read
                e.size = st.st_size;
                e.modifiedNs = nanos(st.st_mtim);
                e.accessedNs = nanos(st.st_atim);
                e.hasStatus = true;
            } else if (raw.at[i].second == DT_DIR) {
                e.kind = FileEntry::Kind::folder;
            } else if (raw.at[i].second != DT_REG) {
                continue; // gone, or of an unknown kind
            }
            const qsizetype length = qsizetype(std::strlen(name));
            if (TrashPaths::isValidUtf8(name, length)) {
                e.name = QString::fromUtf8(name, length);
            } else {
                const QByteArray bytes(name, length);
                e.rawName = bytes;
                e.name = TrashPaths::displayName(bytes);
            }
            entries.push_back(std::move(e));
        }
        return sortedEntries(std::move(entries));
    };
    // Status calls dominate a big listing, then decoding and sorting the
    // names: two threads share all of it. A small folder is not worth
    // starting a thread for.
    std::vector<FileEntry> first, second;
    if (count >= 4096) {
        std::thread helper([&] { second = readRange(count / 2, count); });
        first = readRange(0, count / 2);
        helper.join();
    } else {
        first = readRange(0, count);
    }
    ::close(fd);

    auto firstFile = [](std::vector<FileEntry>& part) {
        return std::find_if(part.begin(), part.end(), [](const FileEntry& e) { return !e.isFolder(); });
    };
    auto join = [&](auto from1, auto to1, auto from2, auto to2, QList<FileEntry>& into) {
        into.reserve(qsizetype((to1 - from1) + (to2 - from2)));
        std::merge(std::make_move_iterator(from1), std::make_move_iterator(to1),
                   std::make_move_iterator(from2), std::make_move_iterator(to2),
                   std::back_inserter(into), before);
    };
    const auto files1 = firstFile(first);
    const auto files2 = firstFile(second);
    join(first.begin(), files1, second.begin(), files2, listing.folders);
    join(files1, first.end(), files2, second.end(), listing.files);
    return listing;
}

QCoro::Task<FolderListing> FileBrowser::list(QString path)
{
    const bool hide = FilesSettings::instance().hideHidden(); // read once, at the start
    QCoro::Task<FolderListing> listing = offThread([path, hide] { return listSync(path, hide); });
    co_return co_await std::move(listing);
}

QCoro::Task<bool> FileBrowser::allowed()
{
    // The desktop has no all-files permission to ask for.
    co_return true;
}

QCoro::Task<void> FileBrowser::ask()
{
    MethodChannel channel(QString::fromLatin1(MethodChannel::kStorage));
    try {
        co_await channel.invokeMethod(QStringLiteral("askAllFiles"));
    } catch (const PlatformException& e) {
        debugLog(kLog, QString::fromStdString(e.what()));
    }
}

namespace {

// A new name must name one new item in `parent`: "." and ".." name the
// folder and its parent (and would become ". (2)"), a slash reaches into
// another folder, and a null character would cut the name short.
void checkNewName(const QString& parent, const QString& name)
{
    auto refuse = [&](const QString& message) {
        throw FileSystemError(message, TrashPaths::join(parent, name), EINVAL);
    };
    if (name.isEmpty())
        refuse(QStringLiteral("A name cannot be empty."));
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        refuse(QStringLiteral("A name cannot be \".\" or \"..\"."));
    if (name.contains(QLatin1Char('/')) || name.contains(QChar::Null))
        refuse(QStringLiteral("A name cannot hold / or a null character."));
}

} // namespace

QCoro::Task<QString> FileBrowser::newFolder(QString parent, QString name)
{
    QCoro::Task<QString> making = offThread([parent, name] {
        checkNewName(parent, name);
        const QString target = TrashPaths::freeName(parent, name);
        if (::mkdir(TrashPaths::toNative(target).constData(), 0777) != 0)
            throw FileSystemError(QString::fromLocal8Bit(std::strerror(errno)), target, errno);
        return target;
    });
    co_return co_await std::move(making);
}

QCoro::Task<QString> FileBrowser::newFile(QString parent, QString name)
{
    QCoro::Task<QString> making = offThread([parent, name] {
        checkNewName(parent, name);
        const QString target = TrashPaths::freeName(parent, name);
        // Exclusive: a file that appeared since the name was picked is never emptied.
        const int fd = ::open(TrashPaths::toNative(target).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
            throw FileSystemError(QString::fromLocal8Bit(std::strerror(errno)), target, errno);
        ::close(fd);
        return target;
    });
    co_return co_await std::move(making);
}

namespace {

QCoro::Task<FileBrowser::Moved> transfer(QList<TrashEntity> entities, QString destination,
                                          FileBrowser::OnItem onItem, bool moving)
{
    FileBrowser::Moved done;
    for (const TrashEntity& entity : entities) {
        // A folder never goes into itself or one of its own subfolders.
        if (entity.isFolder() && TrashPaths::inside(destination, entity.path))
            continue;
        const QString name = TrashPaths::nameOf(entity.path);
        if (onItem)
            onItem(name);
        const QString target = TrashPaths::freeName(destination, name);
        if (moving)
            co_await TrashPaths::relocate(entity.path, target);
        else
            co_await TrashPaths::copyItem(entity, target);
        done.append({entity.path, target});
    }
    co_return done;
}

} // namespace

QCoro::Task<FileBrowser::Moved> FileBrowser::copy(QList<TrashEntity> entities, QString destination,
                                                  OnItem onItem)
{
    co_return co_await transfer(std::move(entities), std::move(destination), std::move(onItem), false);
}

QCoro::Task<FileBrowser::Moved> FileBrowser::move(QList<TrashEntity> entities, QString destination,
                                                  OnItem onItem)
{
    co_return co_await transfer(std::move(entities), std::move(destination), std::move(onItem), true);
}

QCoro::Task<FolderTotals> FileBrowser::folderSize(QString path, WalkInside inside, WalkSoFar soFar)
{
    co_return co_await walkFolder(std::move(path), true, std::move(soFar), std::move(inside));
}

QCoro::Task<qint64> FileBrowser::folderFileCount(QString path)
{
    const FolderTotals totals = co_await walkFolder(std::move(path), false);
    co_return totals.files;
}

} // namespace norvo
