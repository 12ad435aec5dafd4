#pragma once

#include <optional>

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include "norvo_media/services/media_library.h"

namespace norvo {

class Preferences;

/** @brief The photo filer's items and the user's decisions about them, kept in the preferences store, with the daily ask. */
class PhotoFiler : public QObject
{
    Q_OBJECT
public:
    // Deleted items wait this long in the Trash before they go for good.
    static constexpr qint64 kKeepSeconds = 604800;
    static constexpr const char* kStateKey = "filer.state";
    static constexpr const char* kFiledMark = "filed";

    /** @brief An item's decisions before an action, so that the action can be undone. */
    struct Step
    {
        std::optional<QDateTime> deleted;
        bool filed = false;
        QString id;
        bool seen = false;
    };

    /** @brief The daily-ask settings to change; those left empty stay. */
    struct Daily
    {
        std::optional<bool> on;
        std::optional<int> hour;
        std::optional<int> minute;
    };

    // The app's filer, created on first use with the app's preferences.
    static PhotoFiler& instance();

    // A filer over the given store (the app's store when null).
    explicit PhotoFiler(Preferences* preferences = nullptr, QObject* parent = nullptr);
    ~PhotoFiler() override;

    bool askDaily() const { return m_askDaily; }
    int hour() const { return m_hour; }
    int minute() const { return m_minute; }
    const QHash<QString, QString>& filed() const { return m_filed; }
    const QHash<QString, QDateTime>& deleted() const { return m_deleted; }
    const QSet<QString>& seen() const { return m_seen; }
    std::optional<QDateTime> since() const { return m_since; }
    QString reviewedDay() const { return m_reviewedDay; }
    std::optional<QString> unfiledFolder() const { return m_unfiledFolder; }
    std::optional<QString> keepFolder() const { return m_keepFolder; }
    std::optional<QString> trashFolder() const { return m_trashFolder; }
    // Where filed items go: the album (on a desktop, the folder) kept items
    // are moved into, or none to leave them where they are.
    void setKeepFolder(const std::optional<QString>& folder);
    const QHash<QString, QString>& origin() const { return m_origin; }
    const QList<LibraryItem>& items() const { return m_items; }
    bool loaded() const { return m_loaded; }
    bool refreshing() const { return m_refreshing; }

    // The first call reads the stored state (setting `since` on the very
    // first run), saves it and sends the daily schedule; every call then
    // refreshes the items.
    QCoro::Task<void> load();
    // Lists the library again; a failure leaves the items as they were and
    // goes on to the caller.
    QCoro::Task<void> refresh();

    // Today's items to go through, newest first.
    QList<LibraryItem> queue() const;
    // Items neither filed nor deleted, in library order, seen or not.
    QList<LibraryItem> unfiled() const;
    QList<LibraryItem> toFile() const;
    QList<LibraryItem> filedItems() const;
    QList<LibraryItem> inDeleted() const;
    // The daily ask should open the filer now.
    bool due() const;

    void file(const LibraryItem& item);
    void leave(const LibraryItem& item);
    void deleteItem(const LibraryItem& item);
    void unfile(const LibraryItem& item);
    void restore(const LibraryItem& item);
    void putBack(const Step& step);

    void fileAll(const QList<LibraryItem>& items);
    void deleteAll(const QList<LibraryItem>& items);
    void unfileAll(const QList<LibraryItem>& items);
    void restoreAll(const QList<LibraryItem>& items);
    // Deletes the items from the library for good; how many the library
    // really deleted (the user may refuse some).
    QCoro::Task<int> eraseAll(QList<LibraryItem> items);

    Step stepOf(const LibraryItem& item) const;
    std::optional<QDateTime> goesAt(const LibraryItem& item) const;
    // Deletes for good the items whose week in the Trash is over; how many.
    QCoro::Task<int> purge();
    void reviewed();
    QCoro::Task<bool> notificationsAllowed(bool ask = false);
    void setDaily(Daily daily);

    // The local date of the moment as year-month-day ("2026-03-05").
    static QString dayOf(const QDateTime& moment);
    static bool isScreenshot(const LibraryItem& item);

    // The stored form of the state, keys in their fixed order.
    QString stateText() const;
    // Reads a stored form into `filer`, key by key. Throws std::runtime_error
    // when the text is not a JSON object, or at the first key of the wrong
    // kind: the keys read before it stay, the rest keep what they were.
    static void readStoredState(const QString& text, PhotoFiler& filer);

Q_SIGNALS:
    void changed();

private:
    Preferences& preferences() const;
    void readState(const QJsonObject& state);
    QCoro::Task<void> save();
    void startSave();
    void notifyAndSave();
    void sendSchedule();
    void moveTo(const QList<LibraryItem>& items, const std::optional<QString>& folder);
    void home(const QList<LibraryItem>& items);
    void startMove(QList<LibraryItem> items, QString folder);
    bool in(const LibraryItem& item, const std::optional<QString>& folder) const;
    void forget(const QSet<QString>& ids);
    // The stored trash album, or the one the library keeps in the app's Trash.
    std::optional<QString> trashAlbum() const;
    void followLibrary();
    void forgetPutBack();
    void showMoved(const QList<LibraryItem>& items, const QString& folder);
    void rename(const QHash<QString, QString>& newIds);
    QString currentId(QString id) const;

    Preferences* m_preferences = nullptr;

    bool m_askDaily = true;
    int m_hour = 20;
    int m_minute = 0;
    QHash<QString, QString> m_filed;
    QHash<QString, QDateTime> m_deleted;
    QSet<QString> m_seen;
    std::optional<QDateTime> m_since;
    QString m_reviewedDay;
    std::optional<QString> m_unfiledFolder;
    std::optional<QString> m_keepFolder;
    std::optional<QString> m_trashFolder;
    QHash<QString, QString> m_origin;
    QList<LibraryItem> m_items;
    // Ids the library gave items it moved (its ids are paths), old to new,
    // so an undo step made before the move still finds its item.
    QHash<QString, QString> m_renamedTo;
    QPointer<MediaLibrary> m_library;
    bool m_loaded = false;
    bool m_refreshing = false;

    bool m_readStarted = false;
    // Refreshes may overlap (a library move refreshes while another runs):
    // only a listing newer than the one shown replaces it, and the spinner
    // stays until the last one ends.
    int m_refreshPass = 0;
    int m_shownPass = 0;
    int m_refreshesRunning = 0;
};

} // namespace norvo
