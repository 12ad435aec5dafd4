#pragma once

#include <functional>
#include <mutex>
#include <optional>

#include <QFuture>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <QCoroTask>

namespace norvo {

/** @brief Keeps the unfinished edit of each video on disk: only the newest record, one write at a
 * time per video. */
class MediaDrafts : public QObject
{
    Q_OBJECT
public:
    static MediaDrafts& instance();

    // Remembers the record as the video's newest and returns at once; the
    // write happens behind, never more than one per video at a time.
    void save(const QString& path, const QJsonObject& record);
    // The newest record of the video, even one not on the disk yet; none
    // when there is no draft or it cannot be read as a JSON object.
    QCoro::Task<std::optional<QJsonObject>> load(QString path);
    // Forgets the video's draft and deletes its file, after a write of it
    // that is running has ended.
    QCoro::Task<void> clear(QString path);

    /** @brief Where tests look into the writes. */
    struct TestHooks
    {
        // On the worker, before the draft file is touched: may hold the write.
        std::function<void()> beforeWrite;
        // On this thread after every draft file written, with its path and
        // the record it now holds.
        std::function<void(const QString&, const QJsonObject&)> written;
    };
    void setHooksForTesting(TestHooks hooks);

private:
    MediaDrafts();

    QCoro::Task<void> _drain(QString key);
    QCoro::Task<void> _write(QString key, QJsonObject record);
    QString _file(const QString& key) const;
    QString _folder() const;
    static QString _key(const QString& path);

    QHash<QString, QJsonObject> m_pending;
    // Finished when the key's drain ends, so that clear can wait for it.
    QHash<QString, QFuture<void>> m_running;
    // The drafts folder once it exists. Writes of several videos run on
    // several workers at once, and each may be the first to make it.
    mutable std::mutex m_folderMutex;
    mutable QString m_folderCache;
    TestHooks m_hooks;
};

} // namespace norvo
