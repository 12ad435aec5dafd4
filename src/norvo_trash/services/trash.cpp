#include "norvo_trash/services/trash.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <map>
#include <set>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimeZone>

#include "norvo_trash/services/trash_paths.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/file_system_error.h"
#include "platform/off_thread.h"

#include <dirent.h>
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
// Bin-name prefixes outside these years are not instants this app wrote.
constexpr qint64 kFirstMicros = 946684800LL * 1000000;  // 2000-01-01
constexpr qint64 kLastMicros = 4102444800LL * 1000000;  // 2100-01-01

// ------------------------------------------------------------ the index on disk

struct IndexRead
{
    bool ok = true;
    QString error;
    TrashIndex index;
};

QString indexPath(const QString& binFolder)
{
    return TrashPaths::join(binFolder, QString::fromLatin1(NorvoTrash::kIndexName), kStyle);
}

[[noreturn]] void failWith(int code, const QString& path)
{
    throw FileSystemError(QString::fromLocal8Bit(std::strerror(code)), path, code);
}

// The bin's own files, which are not trashed items: the index, its lock,
// its temporaries and the copies of torn indexes kept aside.
bool isHousekeeping(const QString& name)
{
    const QString index = QString::fromLatin1(NorvoTrash::kIndexName);
    return name == index || name == kLockName || name.startsWith(index + QLatin1Char('.'));
}

// An index can come from someone else's disk: an entry is only believed
// when its item is a direct child of the bin folder that holds the index.
bool belongsTo(const TrashEntry& entry, const QString& binFolder)
{
    const QString prefix = TrashPaths::join(binFolder, QString(), kStyle);
    if (!entry.bin.startsWith(prefix))
        return false;
    const QString name = entry.bin.mid(prefix.size());
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || isHousekeeping(name))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    return kStyle != PathStyle::windows || !name.contains(QLatin1Char('\\'));
}

// The elements of a top-level JSON array as byte ranges, found without
// decoding them, so that one bad element (or one bad byte) spoils only
// itself. `whole` is false when the text is not one complete array.
QList<QByteArray> splitArray(const QByteArray& text, bool& whole)
{
    QList<QByteArray> elements;
    whole = true;
    const qsizetype n = text.size();
    qsizetype i = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    auto skipSpace = [&] {
        while (i < n && (text[i] == ' ' || text[i] == '\n' || text[i] == '\r' || text[i] == '\t'))
            ++i;
    };
    skipSpace();
    if (i >= n || text[i] != '[') {
        whole = false;
        return elements;
    }
    ++i;
    skipSpace();
    if (i < n && text[i] == ']') {
        ++i;
    } else {
        for (;;) {
            skipSpace();
            const qsizetype start = i;
            int depth = 0;
            bool inString = false;
            for (; i < n; ++i) {
                const char c = text[i];
                if (inString) {
                    if (c == '\\')
                        ++i;
                    else if (c == '"')
                        inString = false;
                    continue;
                }
                if (c == '"') {
                    inString = true;
                } else if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    if (depth == 0)
                        break;
                    --depth;
                } else if (c == ',' && depth == 0) {
                    break;
                }
            }
            if (i >= n) {
                whole = false; // torn: the last element never ended
                return elements;
            }
            const QByteArray element = text.mid(start, i - start).trimmed();
            if (element.isEmpty())
                whole = false;
            else
                elements.append(element);
            if (text[i++] == ']')
                break;
        }
    }
    skipSpace();
    if (i < n)
        whole = false;
    return elements;
}

// The element's text with every byte that is not UTF-8 written as the
// escaped lone surrogate U+DC00 + byte: the form in which this app carries
// such names, so a path written raw by another program still leads back
// to its exact bytes.
QByteArray escapeStrayBytes(const QByteArray& element)
{
    if (TrashPaths::isValidUtf8(element.constData(), element.size()))
        return element;
    const QString text = TrashPaths::fromNative(element);
    QByteArray out;
    out.reserve(element.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0xDC80 && c <= 0xDCFF) {
            out += "\\u" + QByteArray::number(c, 16).rightJustified(4, '0');
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size()) {
            out += QString(text.mid(i, 2)).toUtf8();
            ++i;
        } else {
            out += QString(QChar(c)).toUtf8();
        }
    }
    return out;
}

IndexRead readIndex(const QString& binFolder)
{
    IndexRead read;
    const QString path = indexPath(binFolder);
    // Never through a link: an index.json that points elsewhere is not this bin's.
    const int fd = ::open(TrashPaths::toNative(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return read;
        if (errno == ELOOP) {
            read.index.whole = false;
            return read;
        }
        read.ok = false;
        read.error = QString::fromLocal8Bit(std::strerror(errno)) % QStringLiteral(": ") % path;
        return read;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        read.ok = false;
        read.error = file.errorString() % QStringLiteral(": ") % path;
        return read;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        read.ok = false;
        read.error = file.errorString() % QStringLiteral(": ") % path;
        return read;
    }
    read.index = NorvoTrash::parseIndex(text, binFolder);
    if (!read.index.whole)
        read.error = QStringLiteral("the index is torn; what could be read is kept: ") % path;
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

// Keys in the index's own order: "bin", "from", "at", "folder", "extra";
// then, unchanged, the elements that were not ours to read.
QByteArray indexText(const TrashIndex& index)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < index.entries.size(); ++i) {
        const TrashEntry& e = index.entries.at(i);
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
    for (qsizetype i = 0; i < index.kept.size(); ++i) {
        if (i > 0 || !index.entries.isEmpty())
            out += ',';
        out += index.kept.at(i);
    }
    out += ']';
    return out;
}

void writeIndex(const QString& binFolder, const TrashIndex& index)
{
    // Same folder, flushed, then renamed: a reader sees the old index or the
    // new one whole, never a torn one, whatever happens in between.
    writeFileAtomically(TrashPaths::toNative(indexPath(binFolder)), indexText(index));
}

// The bin must be a folder of its own: through a link, items, the lock and
// the index would land wherever it points. Made when missing.
void ensureRealBin(const QString& binFolder)
{
    const QByteArray native = TrashPaths::toNative(binFolder);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0) {
        if (errno != ENOENT)
            failWith(errno, binFolder);
        std::error_code ec;
        const std::filesystem::path parent = std::filesystem::path(native.toStdString()).parent_path();
        if (!parent.empty())
            std::filesystem::create_directories(parent, ec);
        if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST)
            failWith(errno, binFolder);
        if (::lstat(native.constData(), &st) != 0)
            failWith(errno, binFolder);
    }
    if (!S_ISDIR(st.st_mode)) {
        throw FileSystemError(S_ISLNK(st.st_mode)
                                  ? QStringLiteral("The Trash folder is a link, not a folder; nothing goes through it")
                                  : QStringLiteral("The Trash folder is not a folder"),
                              binFolder, ENOTDIR);
    }
}

bool isRealBin(const QString& binFolder)
{
    struct stat st;
    return ::lstat(TrashPaths::toNative(binFolder).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Holds the bin's lock for as long as it lives. flock() locks are shared by
// every process and every open of the file, and go away with the process,
// so a crashed copy of the app never leaves a bin locked. Every change of
// the bin (index and items) happens under it.
class BinLock
{
public:
    // Without `wait`, a bin that someone else holds is left alone: held() is false.
    explicit BinLock(const QString& binFolder, bool wait = true)
    {
        ensureRealBin(binFolder);
        const QByteArray path = TrashPaths::toNative(TrashPaths::join(binFolder, kLockName, kStyle));
        m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (m_fd < 0)
            failWith(errno, binFolder);
        while (::flock(m_fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(m_fd);
            m_fd = -1;
            if (code == EWOULDBLOCK && !wait)
                return;
            failWith(code, binFolder);
        }
    }
    ~BinLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    BinLock(const BinLock&) = delete;
    BinLock& operator=(const BinLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Writes the index; a torn one is kept aside whole first, so that what
// could not be read is still on the disk.
void writeBack(const QString& binFolder, TrashIndex& index)
{
    if (!index.whole) {
        if (keepAside(TrashPaths::toNative(indexPath(binFolder))).isEmpty())
            failWith(errno ? errno : EIO, indexPath(binFolder));
        debugLog(QStringLiteral("trash"), QStringLiteral("kept a torn index aside: ") + indexPath(binFolder));
        index.whole = true;
    }
    writeIndex(binFolder, index);
}

TrashIndex readForUpdate(const QString& binFolder)
{
    IndexRead read = readIndex(binFolder);
    if (!read.ok) {
        // Writing now would replace entries we could not read with none.
        throw FileSystemError(QStringLiteral("The Trash index cannot be read"), indexPath(binFolder));
    }
    return read.index;
}

// Changes a bin's index under its lock: read, change, write when changed.
template<typename Change>
auto updateIndex(const QString& binFolder, Change change)
{
    BinLock lock(binFolder);
    TrashIndex index = readForUpdate(binFolder);
    const QList<TrashEntry> before = index.entries;
    auto result = change(index.entries);
    if (index.entries != before)
        writeBack(binFolder, index);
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

// The instant a bin name starts with, when it has one this app could have written.
std::optional<qint64> prefixMicros(const QString& binName)
{
    const qsizetype underscore = binName.indexOf(QLatin1Char('_'));
    if (underscore < 1 || underscore > 18)
        return std::nullopt;
    bool ok = false;
    const qint64 micros = binName.left(underscore).toLongLong(&ok);
    if (!ok || !binName.at(0).isDigit() || micros < kFirstMicros || micros > kLastMicros)
        return std::nullopt;
    return micros;
}

QString binFolderOf(const TrashEntry& entry)
{
    return TrashPaths::parentOf(entry.bin, kStyle);
}

// Where an item found in the bin without an entry goes back to: its name
// without the instant, in the bin's root folder.
TrashEntry unrecordedEntry(const QString& binFolder, const QString& name, const struct stat& st)
{
    TrashEntry e;
    e.recorded = false;
    e.bin = TrashPaths::join(binFolder, name, kStyle);
    const auto micros = prefixMicros(name);
    QString original = micros ? name.mid(name.indexOf(QLatin1Char('_')) + 1) : name;
    if (original.isEmpty())
        original = name;
    e.from = TrashPaths::join(TrashPaths::parentOf(binFolder, kStyle), original, kStyle);
    e.atMicros = micros ? *micros : qint64(st.st_ctim.tv_sec) * 1000000 + st.st_ctim.tv_nsec / 1000;
    e.folder = S_ISDIR(st.st_mode);
    return e;
}

// One bin as the user should see it: the entries whose items are there,
// and the items no entry names. Entries whose item is missing are not
// offered; `stale` holds those that should leave the index (the original
// is still at home, so the put never moved it; or long past its week).
struct BinContents
{
    QList<TrashEntry> offered;
    QList<TrashEntry> stale;
};

BinContents readBin(const QString& binFolder, qint64 cutoff)
{
    BinContents contents;
    if (!isRealBin(binFolder)) {
        if (existsNoFollow(binFolder))
            debugLog(QStringLiteral("trash"), QStringLiteral("not a real folder, not read: ") + binFolder);
        return contents;
    }
    // The folder is read before the index: an item moves in only after its
    // entry is written, so every item seen here has its entry in the index
    // read next, and none shows as unrecorded by mistake.
    std::map<QString, struct stat> items;
    const QByteArray native = TrashPaths::toNative(binFolder);
    if (DIR* dir = ::opendir(native.constData())) {
        while (dirent* e = ::readdir(dir)) {
            const QByteArray name(e->d_name);
            if (name == "." || name == "..")
                continue;
            const QString text = TrashPaths::fromNative(name);
            struct stat st;
            if (isHousekeeping(text) || ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            items.emplace(text, st);
        }
        ::closedir(dir);
    }
    const IndexRead read = readIndex(binFolder);
    if (!read.error.isEmpty())
        debugLog(QStringLiteral("trash"), read.error);
    const QString prefix = TrashPaths::join(binFolder, QString(), kStyle);
    std::set<QString> named;
    for (const TrashEntry& e : read.index.entries) {
        const QString name = e.bin.mid(prefix.size());
        named.insert(name);
        if (items.count(name))
            contents.offered.append(e);
        else if (existsNoFollow(e.from) || e.putMicros() < cutoff)
            contents.stale.append(e);
    }
    // An index we could not read at all names nothing we know of: showing
    // its items as unrecorded would lose their way home.
    if (read.ok) {
        for (const auto& [name, st] : items) {
            if (!named.count(name))
                contents.offered.append(unrecordedEntry(binFolder, name, st));
        }
    }
    return contents;
}

// The first put of a run takes the present instant, every later one the
// next free microsecond: distinct names, and a stable newest-first order.
// A name already in the index or on the disk (another running copy of the
// app made it in the same microsecond) is never reused.
QString freshBinName(const QString& binFolder, const QString& name, const QList<TrashEntry>& entries,
                     qint64& micros)
{
    for (;;) {
        const QString bin = TrashPaths::join(binFolder, binItemName(micros, name), kStyle);
        const bool taken = existsNoFollow(bin) ||
                           std::any_of(entries.begin(), entries.end(),
                                       [&](const TrashEntry& e) { return e.bin == bin; });
        if (!taken)
            return bin;
        ++micros;
    }
}

// The message and the path it concerns, unless that is the item's own
// place in the bin, which means nothing to the user.
QString describe(const std::exception& e, const QString& itemInBin = {})
{
    if (const auto* fs = dynamic_cast<const FileSystemError*>(&e)) {
        if (fs->path().isEmpty() || fs->path() == itemInBin)
            return fs->message();
        return fs->message() % QStringLiteral(": ") % fs->path();
    }
    return QString::fromUtf8(e.what());
}

} // namespace

// ------------------------------------------------------------ TrashEntry

QDateTime TrashEntry::at() const
{
    return QDateTime::fromMSecsSinceEpoch(atMicros / 1000);
}

qint64 TrashEntry::putMicros() const
{
    if (const auto micros = prefixMicros(TrashPaths::nameOf(bin, kStyle)))
        return *micros;
    return atMicros;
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

TrashIndex NorvoTrash::parseIndex(const QByteArray& text, const QString& binFolder)
{
    TrashIndex index;
    for (const QByteArray& raw : splitArray(text, index.whole)) {
        const QByteArray element = escapeStrayBytes(raw);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + element + "]", &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1) {
            // Not JSON: it cannot be written back into a JSON array, so the
            // whole file is kept aside before the next write instead.
            index.whole = false;
            continue;
        }
        const auto entry = TrashEntry::fromJson(doc.array().first());
        if (entry && belongsTo(*entry, binFolder))
            index.entries.append(*entry);
        else
            index.kept.append(element);
    }
    return index;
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
    // Heard on the UI thread, in order, while the moves go on off it.
    auto tell = [self, onItem](const QString& path) {
        if (!onItem)
            return;
        QMetaObject::invokeMethod(
            qApp, [self, onItem, name = TrashPaths::nameOf(path, kStyle)] {
                if (self)
                    onItem(name);
            },
            Qt::QueuedConnection);
    };
    QList<TrashEntry> made;
    std::exception_ptr failure;
    qsizetype next = 0;
    while (next < paths.size() && !failure) {
        // Paths that go to one bin are handled together, under one hold of
        // its lock: the entries are written first, then the items move, and
        // entries of items that did not move go again, all before anyone
        // else may look at the bin to change it.
        const QString binFolder = binIn(paths.at(next), roots);
        QStringList batch;
        for (; next < paths.size() && binIn(paths.at(next), roots) == binFolder; ++next) {
            if (TrashPaths::inside(paths.at(next), binFolder, kStyle)) {
                tell(paths.at(next));
                continue;
            }
            batch.append(paths.at(next));
        }
        if (batch.isEmpty())
            continue;
        struct Done
        {
            QList<TrashEntry> moved;
            std::exception_ptr failure;
        };
        try {
            QCoro::Task<Done> putting = offThread([batch, binFolder, tell] {
                Done done;
                BinLock lock(binFolder);
                TrashIndex index = readForUpdate(binFolder);
                QList<TrashEntry> recorded;
                std::optional<FileSystemError> missing;
                qint64 micros = Clock::nowMicros();
                for (const QString& path : batch) {
                    const TrashEntity entity = TrashPaths::entity(path);
                    if (!entity.exists()) {
                        missing = FileSystemError(QStringLiteral("It is gone"), path, ENOENT);
                        break;
                    }
                    TrashEntry e;
                    e.from = path;
                    e.folder = entity.isFolder();
                    e.bin = freshBinName(binFolder, TrashPaths::nameOf(path, kStyle), index.entries, micros);
                    e.atMicros = micros++;
                    index.entries.append(e);
                    recorded.append(e);
                }
                if (recorded.isEmpty()) {
                    if (missing)
                        throw *missing;
                    return done;
                }
                // The entries are on disk before the items move: whatever
                // stops us between the two steps, an item is never in the
                // bin unlisted.
                writeBack(binFolder, index);
                for (const TrashEntry& entry : recorded) {
                    tell(entry.from);
                    try {
                        TrashPaths::relocateSync(entry.from, entry.bin);
                        done.moved.append(entry);
                    } catch (...) {
                        done.failure = std::current_exception();
                        break;
                    }
                }
                if (done.moved.size() < recorded.size()) {
                    // This item did not go in (or only partly, and the move
                    // took the copy away again), nor will the ones after it:
                    // their entries go.
                    index.entries.removeIf([&](const TrashEntry& e) {
                        return recorded.contains(e) && !done.moved.contains(e) && !existsNoFollow(e.bin);
                    });
                    try {
                        writeIndex(binFolder, index);
                    } catch (const std::exception& e) {
                        debugLog(QStringLiteral("trash"), QString::fromUtf8(e.what()));
                    }
                }
                if (!done.failure && missing)
                    done.failure = std::make_exception_ptr(*missing);
                return done;
            });
            Done done = co_await std::move(putting);
            made += done.moved;
            failure = done.failure;
        } catch (...) {
            failure = std::current_exception();
        }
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
    const qint64 cutoff = Clock::nowMicros() - kKeepSeconds * 1000000;
    QCoro::Task<QList<TrashEntry>> reading = offThread([bins, cutoff] {
        QList<TrashEntry> result;
        for (const QString& bin : bins) {
            const BinContents contents = readBin(bin, cutoff);
            result.append(contents.offered);
            if (contents.stale.isEmpty())
                continue;
            // Checked again under the lock: a put holds it while its items
            // move, so an entry whose item is not in yet is not stale. A bin
            // that is busy is tidied another time rather than waited for.
            try {
                BinLock lock(bin, false);
                if (!lock.held())
                    continue;
                TrashIndex index = readForUpdate(bin);
                const qsizetype before = index.entries.size();
                index.entries.removeIf([&](const TrashEntry& e) {
                    return contents.stale.contains(e) && !existsNoFollow(e.bin) &&
                           (existsNoFollow(e.from) || e.putMicros() < cutoff);
                });
                if (index.entries.size() != before)
                    writeBack(bin, index);
            } catch (const std::exception& e) {
                debugLog(QStringLiteral("trash"), describe(e));
            }
        }
        return result;
    });
    QList<TrashEntry> entries = co_await std::move(reading);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TrashEntry& a, const TrashEntry& b) { return a.putMicros() > b.putMicros(); });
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
        if (e.putMicros() < cutoff)
            old.append(e);
    }
    if (old.isEmpty())
        co_return 0;
    const TrashOutcome outcome = co_await erase(old);
    for (const TrashFailure& f : outcome.failed)
        debugLog(QStringLiteral("trash"), QStringLiteral("could not purge \"") + f.name + QStringLiteral("\": ") + f.message);
    co_return outcome.done;
}

QCoro::Task<TrashOutcome> NorvoTrash::erase(QList<TrashEntry> entries)
{
    QPointer<NorvoTrash> self(this);
    TrashOutcome outcome;
    for (const TrashEntry& entry : entries) {
        // nullopt: erased; a text: why not; an empty text: nothing to do
        // (someone else erased or put it back meanwhile).
        QCoro::Task<std::optional<QString>> erasing = offThread([entry]() -> std::optional<QString> {
            const QString binFolder = binFolderOf(entry);
            if (!belongsTo(entry, binFolder))
                return QString();
            try {
                return updateIndex(binFolder, [&](QList<TrashEntry>& list) -> std::optional<QString> {
                    // Exactly the entry asked for: an index may hold two
                    // entries for one item, and the other one's item is not
                    // ours to delete.
                    const qsizetype at = entry.recorded ? list.indexOf(entry) : -1;
                    const bool named = std::any_of(list.begin(), list.end(),
                                                   [&](const TrashEntry& e) { return e.bin == entry.bin; });
                    if (entry.recorded ? at < 0 : named)
                        return QString();
                    const bool shared = entry.recorded &&
                                        std::count_if(list.begin(), list.end(), [&](const TrashEntry& e) {
                                            return e.bin == entry.bin;
                                        }) > 1;
                    if (!shared && existsNoFollow(entry.bin))
                        TrashPaths::removeItemSync(entry.bin);
                    if (at >= 0)
                        list.removeAt(at);
                    return std::nullopt;
                });
            } catch (const FileSystemError& e) {
                // An item that could not be deleted keeps its entry, so the
                // Trash still shows what is still on the disk.
                return describe(e, entry.bin);
            }
        });
        const std::optional<QString> why = co_await std::move(erasing);
        if (!why) {
            ++outcome.done;
            if (self)
                lowerKnownCount(1);
        } else if (!why->isEmpty()) {
            outcome.failed.append({entry.name(), *why});
        }
    }
    if (self)
        Q_EMIT changed();
    co_return outcome;
}

QCoro::Task<TrashOutcome> NorvoTrash::restore(QList<TrashEntry> entries)
{
    QPointer<NorvoTrash> self(this);
    TrashOutcome outcome;
    for (const TrashEntry& entry : entries) {
        // nullopt: put back; else why not.
        QCoro::Task<std::optional<QString>> restoring = offThread([entry]() -> std::optional<QString> {
            const QString binFolder = binFolderOf(entry);
            const QString root = TrashPaths::parentOf(binFolder, kStyle);
            // Only back onto the drive the bin belongs to, never into a bin,
            // and never through a link that leads elsewhere.
            if (!belongsTo(entry, binFolder) || !TrashPaths::inside(entry.from, root, kStyle) ||
                TrashPaths::inside(entry.from, binFolder, kStyle) || TrashPaths::inside(root, entry.from, kStyle) ||
                !TrashPaths::landsInside(entry.from, root))
                return QStringLiteral("its old place is not on the drive of its Trash folder");
            try {
                return updateIndex(binFolder, [&](QList<TrashEntry>& list) -> std::optional<QString> {
                    const qsizetype at = list.indexOf(entry);
                    if (entry.recorded && at < 0)
                        return QStringLiteral("It is gone");
                    std::optional<QString> why;
                    QString target = entry.from;
                    try {
                        if (existsFollowing(target))
                            target = TrashPaths::freeName(TrashPaths::parentOf(entry.from, kStyle),
                                                          TrashPaths::nameOf(entry.from, kStyle));
                        TrashPaths::relocateSync(entry.bin, target);
                    } catch (const FileSystemError& e) {
                        // A refused move names its source, the item in the
                        // bin; what the user can act on is where it was to go.
                        why = e.path() == entry.bin && e.code() != ENOENT
                                  ? e.message() % QStringLiteral(": ") % target
                                  : describe(e, entry.bin);
                    }
                    // The entry goes only when its item has really left the bin.
                    if (at >= 0 && !existsNoFollow(entry.bin))
                        list.removeAt(at);
                    return why;
                });
            } catch (const FileSystemError& e) {
                return describe(e);
            }
        });
        const std::optional<QString> why = co_await std::move(restoring);
        if (!why) {
            ++outcome.done;
            if (self)
                lowerKnownCount(1);
        } else {
            outcome.failed.append({entry.name(), *why});
        }
    }
    if (self)
        Q_EMIT changed();
    co_return outcome;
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
            row.goesAt = QDateTime::fromMSecsSinceEpoch(e.putMicros() / 1000).addSecs(kKeepSeconds);
            row.source = const_cast<NorvoTrash*>(this);
            row.item = QVariant::fromValue(e);
            // Where an unrecorded item came from is not known.
            if (e.recorded)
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

QCoro::Task<TrashOutcome> NorvoTrash::eraseRows(QList<TrashRow> rows)
{
    co_return co_await erase(entriesOf(rows));
}

QCoro::Task<TrashOutcome> NorvoTrash::restoreRows(QList<TrashRow> rows)
{
    co_return co_await restore(entriesOf(rows));
}

void NorvoTrash::lowerKnownCount(int by)
{
    if (m_knownCount && *m_knownCount > 0)
        *m_knownCount = std::max(0, *m_knownCount - by);
}

} // namespace norvo
