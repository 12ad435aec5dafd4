#include "norvo_trash/services/trash.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimeZone>

#include "norvo_trash/services/trash_paths.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/file_system_error.h"
#include "platform/off_thread.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norvo {

namespace {

constexpr PathStyle kStyle = kNativePathStyle;
const QString kLockName = QStringLiteral(".index.lock");
// Longest file name most file systems take, in bytes.
constexpr int kNameMax = 255;

// ------------------------------------------------------------ the index on disk

struct IndexRead
{
    bool ok = true;
    QString error;
    QList<TrashEntry> entries;
};

QString indexPath(const QString& binFolder)
{
    return TrashPaths::join(binFolder, QString::fromLatin1(NorvoTrash::kIndexName), kStyle);
}

// An index can come from someone else's disk: an entry is only believed
// when its item is a direct child of the bin folder that holds the index.
bool belongsTo(const TrashEntry& entry, const QString& binFolder)
{
    const QString prefix = TrashPaths::join(binFolder, QString(), kStyle);
    if (!entry.bin.startsWith(prefix))
        return false;
    const QString name = entry.bin.mid(prefix.size());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name == QLatin1String(NorvoTrash::kIndexName) || name == kLockName)
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    return kStyle != PathStyle::windows || !name.contains(QLatin1Char('\\'));
}

IndexRead readIndex(const QString& binFolder)
{
    IndexRead read;
    const QString path = indexPath(binFolder);
    QFile file(QFile::decodeName(TrashPaths::toNative(path)));
    if (!file.exists())
        return read;
    if (!file.open(QIODevice::ReadOnly)) {
        read.ok = false;
        read.error = file.errorString() % QStringLiteral(": ") % path;
        return read;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
        read.ok = false;
        read.error = QStringLiteral("the index is not a list: ") % path;
        return read;
    }
    for (const QJsonValue& value : doc.array()) {
        auto entry = TrashEntry::fromJson(value);
        if (entry && belongsTo(*entry, binFolder))
            read.entries.append(*entry);
    }
    return read;
}

// A JSON string that keeps every UTF-16 unit, lone surrogates included:
// names that are not UTF-8 are carried as escaped surrogates, and writing
// them any other way would lose the bytes that say where the item belongs.
void appendJsonString(QByteArray& out, const QString& text)
{
    out += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += QString(text.mid(i, 2)).toUtf8();
            ++i;
        } else if (QChar::isSurrogate(c) || c < 0x20) {
            out += "\\u" + QByteArray::number(c, 16).rightJustified(4, '0');
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else {
            out += QString(QChar(c)).toUtf8();
        }
    }
    out += '"';
}

// Keys in the index's own order: "bin", "from", "at", "folder", "extra".
QByteArray indexText(const QList<TrashEntry>& entries)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const TrashEntry& e = entries.at(i);
        if (i > 0)
            out += ',';
        out += "{\"bin\":";
        appendJsonString(out, e.bin);
        out += ",\"from\":";
        appendJsonString(out, e.from);
        out += ",\"at\":";
        appendJsonString(out, TrashEntry::formatAt(e.atMicros));
        out += e.folder ? ",\"folder\":true" : ",\"folder\":false";
        if (e.extra)
            out += ",\"extra\":" + QJsonDocument(*e.extra).toJson(QJsonDocument::Compact);
        out += '}';
    }
    out += ']';
    return out;
}

void writeIndex(const QString& binFolder, const QList<TrashEntry>& entries)
{
    const QByteArray bytes = indexText(entries);
    const QByteArray target = TrashPaths::toNative(indexPath(binFolder));
    const QByteArray temp = target + ".tmp." + QByteArray::number(qint64(::getpid()));
    // Same folder, flushed, then renamed: a reader sees the old index or the
    // new one whole, never a torn one, whatever happens in between.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw FileSystemError(QString::fromLocal8Bit(std::strerror(errno)), indexPath(binFolder), errno);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int code = errno ? errno : EIO;
            ::close(fd);
            ::unlink(temp.constData());
            throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)), indexPath(binFolder), code);
        }
        written += n;
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)), indexPath(binFolder), code);
    }
}

// Holds the bin's lock for as long as it lives. flock() locks are shared by
// every process and every open of the file, and go away with the process,
// so a crashed copy of the app never leaves a bin locked.
class BinLock
{
public:
    explicit BinLock(const QString& binFolder)
    {
        const QByteArray folder = TrashPaths::toNative(binFolder);
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(folder.toStdString()), ec);
        const QByteArray path = TrashPaths::toNative(TrashPaths::join(binFolder, kLockName, kStyle));
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0)
            throw FileSystemError(QString::fromLocal8Bit(std::strerror(errno)), binFolder, errno);
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int code = errno;
                ::close(m_fd);
                throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)), binFolder, code);
            }
        }
    }
    ~BinLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BinLock(const BinLock&) = delete;
    BinLock& operator=(const BinLock&) = delete;

private:
    int m_fd = -1;
};

IndexRead readForUpdate(const QString& binFolder)
{
    IndexRead read = readIndex(binFolder);
    if (!read.ok) {
        // Writing now would replace entries we could not read with none.
        throw FileSystemError(QStringLiteral("The Trash index cannot be read"), indexPath(binFolder));
    }
    return read;
}

// Changes a bin's index under its lock: read, change, write when changed.
template<typename Change>
auto updateIndex(const QString& binFolder, Change change)
{
    BinLock lock(binFolder);
    IndexRead read = readForUpdate(binFolder);
    const QList<TrashEntry> before = read.entries;
    auto result = change(read.entries);
    if (read.entries.size() != before.size() || !std::equal(read.entries.begin(), read.entries.end(), before.begin()))
        writeIndex(binFolder, read.entries);
    return result;
}

// ------------------------------------------------------------ items in the bin

bool existsNoFollow(const QString& path)
{
    struct stat st;
    return ::lstat(TrashPaths::toNative(path).constData(), &st) == 0;
}

bool existsFollowing(const QString& path)
{
    struct stat st;
    return ::stat(TrashPaths::toNative(path).constData(), &st) == 0 || existsNoFollow(path);
}

// Deletes the item without following links: a link goes as a link, a
// folder with everything in it, where links inside are removed, never followed.
void deleteNoFollow(const QString& path)
{
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(TrashPaths::toNative(path).toStdString()), ec);
}

std::optional<qint64> lengthOf(const QString& path)
{
    struct stat st;
    if (::lstat(TrashPaths::toNative(path).constData(), &st) != 0 || S_ISDIR(st.st_mode))
        return std::nullopt;
    return qint64(st.st_size);
}

// The item's name in the bin: "N_name", shortened when the prefix would push
// it past the longest name the file system takes (the entry keeps the full name).
QString binItemName(qint64 micros, const QString& name)
{
    const QString prefix = QString::number(micros) + QLatin1Char('_');
    QString result = prefix + name;
    if (TrashPaths::toNative(result).size() <= kNameMax)
        return result;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString ext = dot >= 1 && name.size() - dot <= 16 ? name.mid(dot) : QString();
    QString base = name.left(name.size() - ext.size());
    while (!base.isEmpty() && TrashPaths::toNative(prefix + base + ext).size() > kNameMax) {
        base.chop(1);
        // Never leave half of a surrogate pair behind.
        if (!base.isEmpty() && base.back().isHighSurrogate())
            base.chop(1);
    }
    return prefix + base + ext;
}

qint64 uniqueMicros()
{
    // Two puts within the same microsecond still get distinct names and a
    // stable newest-first order.
    static std::mutex mutex;
    static qint64 last = 0;
    std::lock_guard guard(mutex);
    const qint64 now = Clock::nowMicros();
    last = std::max(now, last + 1);
    return last;
}

QString binFolderOf(const TrashEntry& entry)
{
    return TrashPaths::parentOf(entry.bin, kStyle);
}

void dropEntry(const QString& binFolder, const QString& bin)
{
    updateIndex(binFolder, [&](QList<TrashEntry>& entries) {
        entries.removeIf([&](const TrashEntry& e) { return e.bin == bin; });
        return true;
    });
}

} // namespace

// ------------------------------------------------------------ TrashEntry

QDateTime TrashEntry::at() const
{
    return QDateTime::fromMSecsSinceEpoch(atMicros / 1000);
}

QString TrashEntry::name() const
{
    return TrashPaths::nameOf(from, kStyle);
}

QString TrashEntry::formatAt(qint64 micros)
{
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    const int rest = int(((micros % 1000) + 1000) % 1000);
    if (rest != 0)
        text += QStringLiteral("%1").arg(rest, 3, 10, QLatin1Char('0'));
    return text;
}

std::optional<qint64> TrashEntry::parseAt(const QString& text)
{
    // Date and time, with up to six digits of fractions; a zone is accepted
    // when present, though this app writes none.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4}-\d{2}-\d{2})[T ](\d{2}:\d{2}(?::\d{2})?)(?:[.,](\d{1,6}))?(Z|[+-]\d{2}:?\d{2})?$)"));
    const auto match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    QString base = match.captured(1) + QLatin1Char('T') + match.captured(2);
    if (match.captured(2).size() == 5)
        base += QStringLiteral(":00");
    QDateTime dt = QDateTime::fromString(base, Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    if (!match.captured(4).isEmpty())
        dt = QDateTime::fromString(base + match.captured(4), Qt::ISODate);
    if (!dt.isValid())
        return std::nullopt;
    const QString fraction = match.captured(3).leftJustified(6, QLatin1Char('0'));
    return dt.toMSecsSinceEpoch() * 1000 + fraction.toLongLong();
}

QJsonObject TrashEntry::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("bin"), bin);
    o.insert(QStringLiteral("from"), from);
    o.insert(QStringLiteral("at"), formatAt(atMicros));
    o.insert(QStringLiteral("folder"), folder);
    if (extra)
        o.insert(QStringLiteral("extra"), *extra);
    return o;
}

std::optional<TrashEntry> TrashEntry::fromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    if (!o.value(QStringLiteral("bin")).isString() || !o.value(QStringLiteral("from")).isString())
        return std::nullopt;
    const QJsonValue atValue = o.value(QStringLiteral("at"));
    const QString atText = atValue.isString() ? atValue.toString() : atValue.toVariant().toString();
    const auto micros = parseAt(atText);
    if (!micros)
        return std::nullopt;
    TrashEntry e;
    e.bin = o.value(QStringLiteral("bin")).toString();
    e.from = o.value(QStringLiteral("from")).toString();
    e.atMicros = *micros;
    e.folder = o.value(QStringLiteral("folder")) == QJsonValue(true);
    if (o.value(QStringLiteral("extra")).isObject())
        e.extra = o.value(QStringLiteral("extra")).toObject();
    return e;
}

// ------------------------------------------------------------ NorvoTrash

NorvoTrash::NorvoTrash(RootsProvider roots, QObject* parent)
    : TrashSource(parent), m_roots(std::move(roots))
{
}

QString NorvoTrash::binIn(const QString& path, const QStringList& roots)
{
    QString chosen;
    for (const QString& root : roots) {
        if (TrashPaths::inside(path, root, kStyle) && root.size() > chosen.size())
            chosen = root;
    }
    if (chosen.isEmpty())
        chosen = roots.isEmpty() ? TrashPaths::parentOf(path, kStyle) : roots.first();
    return TrashPaths::join(chosen, QString::fromLatin1(kBinName), kStyle);
}

QCoro::Task<QString> NorvoTrash::binFor(QString path)
{
    const QStringList roots = co_await m_roots();
    co_return binIn(path, roots);
}

QCoro::Task<QList<TrashEntry>> NorvoTrash::putAll(QStringList paths,
                                                  std::function<void(const QString&)> onItem)
{
    QPointer<NorvoTrash> self(this);
    const QStringList roots = paths.isEmpty() ? QStringList() : co_await m_roots();
    QList<TrashEntry> made;
    std::exception_ptr failure;
    qsizetype next = 0;
    while (next < paths.size() && !failure) {
        // Paths that go to one bin are recorded together: one locked index
        // update for the whole run of them instead of one per item.
        const QString binFolder = binIn(paths.at(next), roots);
        QStringList batch;
        for (; next < paths.size() && binIn(paths.at(next), roots) == binFolder; ++next) {
            if (TrashPaths::inside(paths.at(next), binFolder, kStyle)) {
                if (onItem)
                    onItem(TrashPaths::nameOf(paths.at(next), kStyle));
                continue;
            }
            batch.append(paths.at(next));
        }
        if (batch.isEmpty())
            continue;
        // The entries are on disk before the items move: whatever stops us
        // between the two steps, an item is never in the bin unlisted. A
        // missing item ends the run there, as it ends the whole put.
        struct Recorded
        {
            QList<TrashEntry> entries;
            std::optional<FileSystemError> missing;
        };
        Recorded recorded;
        try {
            QCoro::Task<Recorded> recording = offThread([batch, binFolder] {
                return updateIndex(binFolder, [&](QList<TrashEntry>& entries) {
                    Recorded r;
                    for (const QString& path : batch) {
                        const TrashEntity entity = TrashPaths::entity(path);
                        if (!entity.exists()) {
                            r.missing = FileSystemError(QStringLiteral("It is gone"), path, ENOENT);
                            break;
                        }
                        TrashEntry e;
                        e.from = path;
                        e.folder = entity.isFolder();
                        e.atMicros = uniqueMicros();
                        e.bin = TrashPaths::join(
                            binFolder, binItemName(e.atMicros, TrashPaths::nameOf(path, kStyle)), kStyle);
                        entries.append(e);
                        r.entries.append(e);
                    }
                    return r;
                });
            });
            recorded = co_await std::move(recording);
        } catch (...) {
            failure = std::current_exception();
            break;
        }
        QStringList unmoved;
        for (qsizetype i = 0; i < recorded.entries.size(); ++i) {
            const TrashEntry& entry = recorded.entries.at(i);
            if (onItem)
                onItem(TrashPaths::nameOf(entry.from, kStyle));
            try {
                co_await TrashPaths::relocate(entry.from, entry.bin);
                made.append(entry);
            } catch (...) {
                failure = std::current_exception();
                // This item did not go in (or only partly, and relocate took
                // the copy away again), nor will the ones after it: their
                // entries go.
                for (qsizetype j = i; j < recorded.entries.size(); ++j) {
                    if (!existsNoFollow(recorded.entries.at(j).bin))
                        unmoved.append(recorded.entries.at(j).bin);
                }
                break;
            }
        }
        if (!unmoved.isEmpty()) {
            try {
                QCoro::Task<void> forgetting = offThread([binFolder, unmoved] {
                    updateIndex(binFolder, [&](QList<TrashEntry>& entries) {
                        entries.removeIf([&](const TrashEntry& e) { return unmoved.contains(e.bin); });
                        return true;
                    });
                });
                co_await std::move(forgetting);
            } catch (const std::exception& e) {
                debugLog(QStringLiteral("trash"), QString::fromUtf8(e.what()));
            }
        }
        if (!failure && recorded.missing)
            failure = std::make_exception_ptr(*recorded.missing);
    }
    if (self && !made.isEmpty()) {
        if (m_knownCount)
            *m_knownCount += int(made.size());
        Q_EMIT changed();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return made;
}

QCoro::Task<QList<TrashEntry>> NorvoTrash::all()
{
    QPointer<NorvoTrash> self(this);
    const QStringList roots = co_await m_roots();
    QStringList bins;
    std::set<QString> seen;
    for (const QString& root : roots) {
        const QString bin = TrashPaths::join(root, QString::fromLatin1(kBinName), kStyle);
        const QString key = kStyle == PathStyle::windows ? bin.toLower() : bin;
        if (seen.insert(key).second)
            bins.append(bin);
    }
    QCoro::Task<QList<TrashEntry>> reading = offThread([bins] {
        QList<TrashEntry> result;
        for (const QString& bin : bins) {
            const IndexRead read = readIndex(bin);
            if (!read.ok)
                debugLog(QStringLiteral("trash"), read.error);
            result.append(read.entries);
        }
        return result;
    });
    QList<TrashEntry> entries = co_await std::move(reading);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TrashEntry& a, const TrashEntry& b) { return a.atMicros > b.atMicros; });
    if (self && m_knownCount != int(entries.size())) {
        m_knownCount = int(entries.size());
        Q_EMIT changed();
    }
    co_return entries;
}

QCoro::Task<int> NorvoTrash::purge()
{
    const qint64 cutoff = Clock::nowMicros() - kKeepSeconds * 1000000;
    QList<TrashEntry> old;
    for (const TrashEntry& e : co_await all()) {
        if (e.atMicros < cutoff)
            old.append(e);
    }
    if (!old.isEmpty())
        co_await erase(old);
    co_return int(old.size());
}

QCoro::Task<void> NorvoTrash::erase(QList<TrashEntry> entries)
{
    QPointer<NorvoTrash> self(this);
    for (const TrashEntry& entry : entries) {
        QCoro::Task<bool> erasing = offThread([entry] {
            const QString binFolder = binFolderOf(entry);
            if (!belongsTo(entry, binFolder))
                return false;
            return updateIndex(binFolder, [&](QList<TrashEntry>& list) {
                if (!list.contains(entry))
                    return false;
                deleteNoFollow(entry.bin);
                // An item that could not be deleted keeps its entry, so the
                // Trash still shows what is still on the disk.
                if (existsNoFollow(entry.bin))
                    return false;
                list.removeIf([&](const TrashEntry& e) { return e.bin == entry.bin; });
                return true;
            });
        });
        const bool forgotten = co_await std::move(erasing);
        if (self && forgotten)
            lowerKnownCount(1);
    }
    if (self)
        Q_EMIT changed();
}

QCoro::Task<int> NorvoTrash::restore(QList<TrashEntry> entries)
{
    QPointer<NorvoTrash> self(this);
    int count = 0;
    for (const TrashEntry& entry : entries) {
        const QString binFolder = binFolderOf(entry);
        const QString root = TrashPaths::parentOf(binFolder, kStyle);
        // Only back to the root the bin belongs to, and never into a bin.
        if (!belongsTo(entry, binFolder) || !TrashPaths::inside(entry.from, root, kStyle) ||
            TrashPaths::inside(entry.from, binFolder, kStyle) || entry.from == root)
            continue;
        bool restored = false;
        try {
            QString target = entry.from;
            if (existsFollowing(target))
                target = TrashPaths::freeName(TrashPaths::parentOf(entry.from, kStyle),
                                              TrashPaths::nameOf(entry.from, kStyle));
            co_await TrashPaths::relocate(entry.bin, target);
            restored = true;
        } catch (const FileSystemError&) {
        }
        // The entry goes only when its item has really left the bin.
        const bool gone = !existsNoFollow(entry.bin);
        if (gone) {
            try {
                QCoro::Task<void> dropping =
                    offThread([binFolder, bin = entry.bin] { dropEntry(binFolder, bin); });
                co_await std::move(dropping);
                if (self)
                    lowerKnownCount(1);
            } catch (const FileSystemError& e) {
                debugLog(QStringLiteral("trash"), QString::fromUtf8(e.what()));
            }
        }
        if (restored)
            ++count;
    }
    if (self)
        Q_EMIT changed();
    co_return count;
}

QCoro::Task<QList<TrashRow>> NorvoTrash::rows()
{
    co_await purge();
    const QList<TrashEntry> entries = co_await all();
    QCoro::Task<QList<TrashRow>> describing = offThread([entries, this] {
        QList<TrashRow> result;
        for (const TrashEntry& e : entries) {
            TrashRow row;
            row.id = QStringLiteral("trash:") + e.bin;
            row.name = e.name();
            row.at = e.at();
            row.goesAt = e.at().addSecs(kKeepSeconds);
            row.source = const_cast<NorvoTrash*>(this);
            row.item = QVariant::fromValue(e);
            row.place = TrashPaths::nameOf(TrashPaths::parentOf(e.from, kStyle), kStyle);
            row.folder = e.folder;
            row.size = e.folder ? std::nullopt : lengthOf(e.bin);
            result.append(row);
        }
        return result;
    });
    co_return co_await std::move(describing);
}

QList<TrashEntry> NorvoTrash::entriesOf(const QList<TrashRow>& rows) const
{
    QList<TrashEntry> entries;
    for (const TrashRow& row : rows) {
        if (row.source == this && row.item.canConvert<TrashEntry>())
            entries.append(row.item.value<TrashEntry>());
    }
    return entries;
}

QCoro::Task<void> NorvoTrash::eraseRows(QList<TrashRow> rows)
{
    co_await erase(entriesOf(rows));
}

QCoro::Task<int> NorvoTrash::restoreRows(QList<TrashRow> rows)
{
    co_return co_await restore(entriesOf(rows));
}

void NorvoTrash::lowerKnownCount(int by)
{
    if (m_knownCount && *m_knownCount > 0)
        *m_knownCount = std::max(0, *m_knownCount - by);
}

} // namespace norvo
