#include "norvo_files/services/folder_sizes.h"

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroFuture>

#include "norvo_files/services/private/dir_reader.h"
#include "norvo_trash/services/trash_paths.h"
#include "platform/atomic_file.h"
#include "platform/debug_log.h"
#include "platform/file_system_error.h"
#include "platform/off_thread.h"
#include "platform/platform_folders.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace norvo {

namespace {

const QString kLog = QStringLiteral("folder sizes");

// Insertion-ordered map: the file lists members in the order they arrived.
struct Cache
{
    InsideTotals entries;
    QHash<QString, qsizetype> at;

    void set(const QString& path, FolderTotals totals)
    {
        const auto it = at.constFind(path);
        if (it != at.constEnd()) {
            entries[*it].second = totals;
            return;
        }
        at.insert(path, entries.size());
        entries.append({path, totals});
    }
};

enum class LoadState { notStarted, loading, done };

struct State
{
    std::optional<Cache> cache;
    LoadState loadState = LoadState::notStarted;
    std::shared_ptr<QPromise<void>> loading;
    QFuture<void> loaded;
    QPointer<QTimer> saveTimer;
    QFuture<void> lastSave;
};

State& state()
{
    static State s;
    return s;
}

bool isEscaped(const QString& path)
{
    for (QChar c : path)
        if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF)
            return true;
    return false;
}

void appendJsonString(QByteArray& out, const QString& text)
{
    out.append('"');
    for (char c : text.toUtf8()) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.append('\\').append(c);
        } else if (u < 0x20) {
            out.append(QByteArray("\\u00") + QByteArray::number(u, 16).rightJustified(2, '0'));
        } else {
            out.append(c);
        }
    }
    out.append('"');
}

// The end of the JSON value starting at `i` in a text already known to be
// valid JSON: strings skip their escapes, containers count their depth.
qsizetype valueEnd(const QByteArray& t, qsizetype i)
{
    int depth = 0;
    bool inString = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"') {
                inString = false;
                if (depth == 0)
                    return i + 1;
            }
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
            ++depth;
        else if (c == ']' || c == '}') {
            if (depth == 0)
                return i; // end of the enclosing object
            if (--depth == 0)
                return i + 1;
        } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t'))
            return i;
    }
    return i;
}

qsizetype skipSpace(const QByteArray& t, qsizetype i)
{
    while (i < t.size() && (t[i] == ' ' || t[i] == '\n' || t[i] == '\r' || t[i] == '\t'))
        ++i;
    return i;
}

// [bytes, files] as exact integers: no fractions, no exponents, nothing more.
std::optional<FolderTotals> totalsFrom(const QByteArray& raw)
{
    QByteArray inner = raw.trimmed();
    if (!inner.startsWith('[') || !inner.endsWith(']'))
        return std::nullopt;
    const QList<QByteArray> parts = inner.mid(1, inner.size() - 2).split(',');
    if (parts.size() != 2)
        return std::nullopt;
    qint64 values[2];
    for (int k = 0; k < 2; ++k) {
        bool ok = false;
        values[k] = parts[k].trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    }
    return FolderTotals{values[0], values[1]};
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // A save that fails leaves the last one whole: the totals in memory are
    // saved again after the next change.
    try {
        writeFileAtomically(path, bytes);
    } catch (const FileSystemError& e) {
        debugLog(kLog, e.message() % QStringLiteral(" ") % e.path());
    }
}

void save()
{
    State& s = state();
    if (!s.cache)
        return;
    const QByteArray bytes = FolderSizes::encode(s.cache->entries);
    const QString path = FolderSizes::file();
    // One write at a time, in order: a newer save waits for the older.
    QFuture<void> previous = s.lastSave;
    s.lastSave = QtConcurrent::run([previous, path, bytes]() mutable {
        previous.waitForFinished();
        writeFile(path, bytes);
    });
}

} // namespace

QString FolderSizes::file()
{
    const QString folder = PlatformFolders::applicationSupport();
    QDir().mkpath(folder);
    return folder + QStringLiteral("/folder_sizes.json");
}

QByteArray FolderSizes::encode(const InsideTotals& entries)
{
    QByteArray out("{");
    bool first = true;
    for (const auto& [path, totals] : entries) {
        // A path holding bytes that are not UTF-8 has no faithful JSON text;
        // it stays in memory for this run and is walked again in the next.
        if (isEscaped(path))
            continue;
        // A folder that could not be read is not remembered as empty: it is
        // walked again in the next run, when it may be readable.
        if (totals.error)
            continue;
        if (!first)
            out.append(',');
        first = false;
        out.append('\n');
        appendJsonString(out, path);
        out.append(":[").append(QByteArray::number(totals.bytes)).append(',');
        out.append(QByteArray::number(totals.files)).append(']');
    }
    out.append("\n}\n");
    return out;
}

InsideTotals FolderSizes::decode(const QByteArray& text, QString* error)
{
    InsideTotals out;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (!doc.isObject()) {
        if (error)
            *error = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                             : QStringLiteral("not a JSON object");
        return out;
    }
    // QJsonObject keeps its keys sorted; the member order of the file is
    // read from the text itself, which the parser has just found valid.
    qsizetype i = skipSpace(text, 0) + 1; // past "{"
    for (;;) {
        i = skipSpace(text, i);
        if (i >= text.size() || text[i] != '"')
            break;
        const qsizetype keyEnd = valueEnd(text, i);
        const QJsonDocument key = QJsonDocument::fromJson("[" + text.mid(i, keyEnd - i) + "]");
        i = skipSpace(text, keyEnd) + 1; // past ":"
        i = skipSpace(text, i);
        const qsizetype end = valueEnd(text, i);
        const auto totals = totalsFrom(text.mid(i, end - i));
        if (totals && key.isArray())
            out.append({key.array().at(0).toString(), *totals});
        i = skipSpace(text, end);
        if (i < text.size() && text[i] == ',')
            ++i;
    }
    return out;
}

QCoro::Task<void> FolderSizes::load()
{
    State& s = state();
    if (s.loadState == LoadState::done)
        co_return;
    if (s.loadState == LoadState::loading) {
        QFuture<void> loaded = s.loaded;
        co_await loaded;
        co_return;
    }
    s.loadState = LoadState::loading;
    const auto loading = std::make_shared<QPromise<void>>();
    s.loading = loading;
    s.loaded = loading->future();
    loading->start();

    const QString path = file();
    QCoro::Task<InsideTotals> reading = offThread([path] {
        QFile f(path);
        if (!f.exists())
            return InsideTotals();
        if (!f.open(QIODevice::ReadOnly)) {
            debugLog(kLog, f.errorString() % QStringLiteral(" ") % path);
            return InsideTotals();
        }
        QString error;
        InsideTotals read = decode(f.readAll(), &error);
        if (!error.isEmpty())
            debugLog(kLog, error % QStringLiteral(" ") % path);
        return read;
    });
    const InsideTotals read = co_await std::move(reading);
    if (s.loading != loading) {
        // Everything was forgotten while the file was read (a test starting
        // afresh): this read no longer belongs to the memory. Its waiters
        // are let go; the next load reads the file again.
        loading->finish();
        co_return;
    }
    Cache loaded;
    for (const auto& [p, totals] : read)
        loaded.set(p, totals);
    // Totals that arrived while the file was read are newer than it.
    if (s.cache) {
        for (const auto& [p, totals] : s.cache->entries)
            loaded.set(p, totals);
    }
    s.cache = std::move(loaded);
    s.loadState = LoadState::done;
    loading->finish();
}

bool FolderSizes::isLoaded()
{
    return state().loadState == LoadState::done;
}

void FolderSizes::put(const QString& path, FolderTotals totals)
{
    State& s = state();
    if (!s.cache)
        s.cache.emplace();
    s.cache->set(path, totals);
    if (!s.saveTimer) {
        // Owned by the application, so it goes before the statics do.
        s.saveTimer = new QTimer(QCoreApplication::instance());
        s.saveTimer->setSingleShot(true);
        // Two seconds after the last change: a pass puts hundreds of totals
        // in bursts, and one write per burst is enough.
        s.saveTimer->setInterval(2000);
        QObject::connect(s.saveTimer, &QTimer::timeout, [] { save(); });
        if (auto* app = QCoreApplication::instance()) {
            // Totals found in the last two seconds of a run are kept too.
            QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] {
                State& st = state();
                if (st.saveTimer && st.saveTimer->isActive()) {
                    st.saveTimer->stop();
                    save();
                }
                st.lastSave.waitForFinished();
            });
        }
    }
    s.saveTimer->start();
}

std::optional<FolderTotals> FolderSizes::get(const QString& path)
{
    const State& s = state();
    if (!s.cache)
        return std::nullopt;
    const auto it = s.cache->at.constFind(path);
    if (it == s.cache->at.constEnd())
        return std::nullopt;
    return s.cache->entries.at(*it).second;
}

InsideTotals FolderSizes::entries()
{
    const State& s = state();
    return s.cache ? s.cache->entries : InsideTotals();
}

QCoro::Task<bool> FolderSizes::insideKept(QString path)
{
    if (!state().cache)
        co_return false;
    QCoro::Task<std::optional<QStringList>> listing = offThread([path] {
        std::optional<QStringList> folders;
        const QByteArray native = TrashPaths::toNative(path);
        const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return folders;
        folders.emplace();
        std::vector<char> buffer;
        detail::forEachEntry(fd, buffer, [&](const char* name, unsigned char type) {
            if (type == DT_UNKNOWN) {
                struct stat st;
                if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
                    return;
            } else if (type != DT_DIR) {
                return;
            }
            folders->append(TrashPaths::join(path, TrashPaths::fromNative(QByteArray(name))));
        });
        ::close(fd);
        return folders;
    });
    const std::optional<QStringList> folders = co_await std::move(listing);
    if (!folders)
        co_return true; // nothing to look at: nothing that could be missing
    const State& s = state();
    if (!s.cache)
        co_return false;
    for (const QString& folder : *folders)
        if (!s.cache->at.contains(folder))
            co_return false;
    co_return true;
}

void FolderSizes::resetForTesting()
{
    State& s = state();
    if (s.saveTimer)
        s.saveTimer->stop();
    s.lastSave.waitForFinished();
    s.cache.reset();
    s.loadState = LoadState::notStarted;
    s.loading.reset();
    s.loaded = {};
}

QCoro::Task<void> FolderSizes::saveNowForTesting()
{
    State& s = state();
    if (s.saveTimer && s.saveTimer->isActive()) {
        s.saveTimer->stop();
        save();
    }
    QFuture<void> done = s.lastSave;
    co_await done;
}

} // namespace norvo
