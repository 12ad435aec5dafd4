/*
 * Keeps one JSON draft per path on disk and merges saves that come faster than the disk takes
 * them. save leaves the newest record in m_pending and starts a drain for its key unless one runs;
 * the drain passes records one by one to _write, which does the file work on a worker. load looks
 * at the waiting record before the file, and clear drops that record, waits for the drain and then
 * deletes. m_pending and m_running have no lock, so callers must stay on one thread; the folder
 * cache is shared with the workers under m_folderMutex.
 */
#include "norvo_media/services/media_drafts.h"

#include <cerrno>
#include <exception>
#include <utility>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPromise>

#include <QCoroFuture>

#include "norvo_media/services/media_files.h"
#include "platform/debug_log.h"
#include "platform/file_system_error.h"
#include "platform/off_thread.h"
#include "platform/platform_folders.h"

#include <unistd.h>

namespace norvo {

namespace {

const QString kLogPrefix = QStringLiteral("drafts");

// The text goes to path + ".tmp", flushed to the disk, then replaces the
// draft by a rename: a crash or a full disk at any moment leaves the old
// draft whole. A ".tmp" left by a crash is simply written over.
void replaceThroughTemp(const QString& path, const QByteArray& bytes)
{
    // The temporary file lies beside the draft, so the rename stays within one file system and
    // replaces the draft in one step.
    const QString tempPath = path + QStringLiteral(".tmp");
    writeFileFlushed(tempPath, bytes);
    const QByteArray temp = QFile::encodeName(tempPath);
    if (::rename(temp.constData(), QFile::encodeName(path).constData()) != 0) {
        // Kept before unlink runs, since that call may overwrite errno.
        const int code = errno;
        ::unlink(temp.constData());
        throwFileError(path, code);
    }
}

QString describe(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

MediaDrafts& MediaDrafts::instance()
{
    static MediaDrafts s_instance;
    return s_instance;
}

MediaDrafts::MediaDrafts() = default;

QString MediaDrafts::_key(const QString& path)
{
    // The path as given: two spellings of one file are two drafts, which is
    // cheaper than resolving links and case on every keystroke of the editor.
    const QByteArray digest =
        QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex();
    // Half of the digest's 40 hex digits are kept: 11 characters of prefix and 20 digits make a
    // 31-character key, usable as a file name whatever the path contains.
    return QStringLiteral("video_edit-") + QString::fromLatin1(digest.left(20));
}

// The folder is remembered only after makeFolder has returned, so a failed attempt is tried again
// next time. The mutex guards the cached string alone and is not held during the disk work.
QString MediaDrafts::_folder() const
{
    const QString folder = PlatformFolders::applicationSupport() + QStringLiteral("/drafts");
    {
        const std::lock_guard lock(m_folderMutex);
        if (m_folderCache == folder)
            return folder;
    }
    makeFolder(folder);
    const std::lock_guard lock(m_folderMutex);
    m_folderCache = folder;
    return folder;
}

QString MediaDrafts::_file(const QString& key) const
{
    return _folder() % QLatin1Char('/') % key % QStringLiteral(".json");
}

// A new record replaces the one still waiting for the same key. If A is being written when B and
// then C are saved, A and C reach the disk and B is dropped. The call does not wait for the write.
void MediaDrafts::save(const QString& path, const QJsonObject& record)
{
    const QString key = _key(path);
    m_pending.insert(key, record);
    if (!m_running.contains(key))
        _drain(key);
}

QCoro::Task<void> MediaDrafts::_drain(QString key)
{
    QPromise<void> ended;
    ended.start();
    // Entered before the first await, so a save arriving during a write sees this drain and only
    // leaves its record for the loop to pick up.
    m_running.insert(key, ended.future());
    try {
        while (m_pending.contains(key)) {
            QJsonObject record = m_pending.take(key);
            QCoro::Task<void> writing = _write(key, std::move(record));
            co_await std::move(writing);
        }
    } catch (const std::exception& e) {
        // Nobody awaits a drain: a failure would otherwise vanish.
        debugLog(kLogPrefix, describe(e));
    }
    // No await lies between the loop's last look at m_pending and this removal, so a save on the
    // same thread cannot slip in unseen. Removing before finishing means that whoever wakes on the
    // future no longer finds this drain listed.
    m_running.remove(key);
    ended.finish();
}

// Errors end here in the log, so one failed write does not stop the drain from going on to the
// next record.
QCoro::Task<void> MediaDrafts::_write(QString key, QJsonObject record)
{
    try {
        const QByteArray text = QJsonDocument(record).toJson(QJsonDocument::Compact);
        // The hook is copied into the task, so replacing the hooks later does not touch one a
        // worker is using. The `written` hook is read only after the file is in place.
        QCoro::Task<QString> writing =
            offThread([this, key, text, beforeWrite = m_hooks.beforeWrite] {
                if (beforeWrite)
                    beforeWrite();
                const QString file = _file(key);
                replaceThroughTemp(file, text);
                return file;
            });
        const QString file = co_await std::move(writing);
        if (m_hooks.written)
            m_hooks.written(file, record);
    } catch (const std::exception& e) {
        // The folder may have gone meanwhile: the next write makes it again.
        {
            const std::lock_guard lock(m_folderMutex);
            m_folderCache.clear();
        }
        debugLog(kLogPrefix, describe(e));
    }
}

QCoro::Task<std::optional<QJsonObject>> MediaDrafts::load(QString path)
{
    const QString key = _key(path);
    // A waiting record is newer than the file, so it is returned without reading the disk.
    if (const auto newest = m_pending.constFind(key); newest != m_pending.cend())
        co_return *newest;
    try {
        QCoro::Task<std::optional<QJsonObject>> reading =
            offThread([this, key]() -> std::optional<QJsonObject> {
                const QString file = _file(key);
                if (!QFileInfo::exists(file))
                    return std::nullopt;
                QFile in(file);
                if (!in.open(QIODevice::ReadOnly))
                    throw FileSystemError(in.errorString(), file);
                QJsonParseError error;
                const QJsonDocument document = QJsonDocument::fromJson(in.readAll(), &error);
                if (error.error != QJsonParseError::NoError)
                    throw std::runtime_error(QString(error.errorString() % QStringLiteral(" at ") %
                                                     QString::number(error.offset) %
                                                     QStringLiteral(" in ") % file)
                                                 .toStdString());
                // Valid JSON that is not an object, such as [1, 2], counts as no draft and is not
                // logged; a file that cannot be opened or parsed is logged and also gives none.
                if (!document.isObject())
                    return std::nullopt;
                return document.object();
            });
        co_return co_await std::move(reading);
    } catch (const std::exception& e) {
        debugLog(kLogPrefix, describe(e));
    }
    co_return std::nullopt;
}

QCoro::Task<void> MediaDrafts::clear(QString path)
{
    const QString key = _key(path);
    // Dropped before the wait below, or the drain would write this record next.
    m_pending.remove(key);
    try {
        // The write that runs was handed its record before this clear; once
        // it ends nothing older can reach the disk any more.
        if (const auto running = m_running.constFind(key); running != m_running.cend()) {
            // A copy of the future, because the drain removes its entry from m_running while this
            // coroutine waits.
            QFuture<void> ended = *running;
            co_await ended;
        }
        QCoro::Task<void> deleting = offThread([this, key] {
            const QString file = _file(key);
            if (!QFileInfo::exists(file))
                return;
            if (::unlink(QFile::encodeName(file).constData()) != 0)
                throwFileError(file, errno);
        });
        co_await std::move(deleting);
    } catch (const std::exception& e) {
        debugLog(kLogPrefix, describe(e));
    }
}

void MediaDrafts::setHooksForTesting(TestHooks hooks)
{
    m_hooks = std::move(hooks);
}

} // namespace norvo
