#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QCoroTask>

namespace norvo {

class TrashSource;

/** @brief One item of a bin's index: where it lies in the bin, where it came from, when. */
struct TrashEntry
{
    QString bin;
    QString from;
    // Microseconds since the epoch; the local date-time of the move.
    qint64 atMicros = 0;
    bool folder = false;
    std::optional<QJsonObject> extra;
    // False for an item found in a bin that no index element names: its
    // origin is unknown, `from` is its name in the bin's root folder.
    bool recorded = true;

    QDateTime at() const;
    // When the item went in, for its age: the microsecond instant its bin
    // name starts with, which no time-zone change moves; "at" only for an
    // item whose name has none.
    qint64 putMicros() const;
    QString name() const;
    QJsonObject toJson() const;
    static std::optional<TrashEntry> fromJson(const QJsonValue& value);
    // "2026-12-14T16:38:34.123456": local time, no zone, microseconds only when not zero.
    static QString formatAt(qint64 micros);
    static std::optional<qint64> parseAt(const QString& text);

    bool operator==(const TrashEntry& other) const
    {
        return bin == other.bin && from == other.from && atMicros == other.atMicros &&
               folder == other.folder && recorded == other.recorded;
    }
};

/** @brief What an index file holds, read element by element. */
struct TrashIndex
{
    QList<TrashEntry> entries;
    // Elements that are JSON but not entries of this bin, as they were
    // written: every rewrite carries them on, since each may be the only
    // record of an item.
    QList<QByteArray> kept;
    // False when the text is not one whole JSON array (torn, garbled): the
    // next write keeps the old file aside first.
    bool whole = true;
};

/** @brief One item a put back or a delete for good could not handle, and why. */
struct TrashFailure
{
    QString name;
    QString message;
};

/** @brief What became of the items a put back or a delete for good was asked for. */
struct TrashOutcome
{
    int done = 0;
    QList<TrashFailure> failed;

    TrashOutcome& operator+=(const TrashOutcome& other)
    {
        done += other.done;
        failed += other.failed;
        return *this;
    }
};

/** @brief One line of the Trash view, from any source. */
struct TrashRow
{
    QString id;
    QString name;
    QDateTime at;
    QDateTime goesAt;
    TrashSource* source = nullptr;
    QVariant item; // the source's own object (a TrashEntry for the recycle bin)
    QString place;
    bool folder = false;
    std::optional<qint64> size;
};

/** @brief Something whose deleted items the Trash view lists and acts on. */
class TrashSource : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~TrashSource() override = default;

    virtual QCoro::Task<QList<TrashRow>> rows() = 0;
    virtual QCoro::Task<TrashOutcome> eraseRows(QList<TrashRow> rows) = 0;
    virtual QCoro::Task<TrashOutcome> restoreRows(QList<TrashRow> rows) = 0;

Q_SIGNALS:
    // The items of this source may have changed.
    void changed();
};

/** @brief The app's own recycle bin: a ".NorvoRecycleBin" folder at the top of each root
 *  with the trashed items and an "index.json" of where they came from.
 *
 * The index is the only record of where an item belongs, so it is guarded:
 * it is replaced atomically, updated under a lock shared with other running
 * copies of the app, written before an item moves in, rewritten with every
 * element it could not use, kept aside when it is torn, and never trusted
 * to point outside its bin. A bin is a real folder: one that is a link is
 * refused. Listing reconciles the index with the bin's items: an item
 * without an entry is still shown, an entry without its item is not. */
class NorvoTrash : public TrashSource
{
    Q_OBJECT
public:
    using RootsProvider = std::function<QCoro::Task<QStringList>()>;

    static constexpr const char* kBinName = ".NorvoRecycleBin";
    static constexpr const char* kIndexName = "index.json";
    static constexpr qint64 kKeepSeconds = 7 * 24 * 3600;

    explicit NorvoTrash(RootsProvider roots, QObject* parent = nullptr);

    static QString binIn(const QString& path, const QStringList& roots);
    QCoro::Task<QString> binFor(QString path);

    // Moves the items into their bins, one after another; `onItem` hears
    // each name just before its item is handled.
    QCoro::Task<QList<TrashEntry>> putAll(QStringList paths,
                                          std::function<void(const QString&)> onItem = {});
    // Every entry in the bins of all roots, newest first.
    QCoro::Task<QList<TrashEntry>> all();
    // Erases the entries older than a week; their number.
    QCoro::Task<int> purge();
    // Deletes the items for good; an item that cannot go keeps its entry
    // and is told in the outcome.
    QCoro::Task<TrashOutcome> erase(QList<TrashEntry> entries);
    // Puts the items back; those that cannot go back stay, and are told.
    QCoro::Task<TrashOutcome> restore(QList<TrashEntry> entries);

    QCoro::Task<QList<TrashRow>> rows() override;
    QCoro::Task<TrashOutcome> eraseRows(QList<TrashRow> rows) override;
    QCoro::Task<TrashOutcome> restoreRows(QList<TrashRow> rows) override;

    // Reads an index file's text: what it can, element by element.
    static TrashIndex parseIndex(const QByteArray& text, const QString& binFolder);

    std::optional<int> knownCount() const { return m_knownCount; }

private:
    QList<TrashEntry> entriesOf(const QList<TrashRow>& rows) const;
    void lowerKnownCount(int by);

    RootsProvider m_roots;
    std::optional<int> m_knownCount;
};

/** @brief The one recycle bin of the app, over the roots it is handed. */
class RecycleBin
{
public:
    static NorvoTrash& instance();
    // Where the bins may be. The app root hands in the file browser's roots
    // at start-up; until a provider is set there are no roots, so no bin.
    static void setRoots(NorvoTrash::RootsProvider roots);
};

} // namespace norvo

Q_DECLARE_METATYPE(norvo::TrashEntry)
