/*
 * Keeps the user's decisions about library items (filed, deleted, seen) in tables keyed by item
 * id, and builds its lists by testing a cached library listing against them. A decision changes
 * the tables first, emits changed and starts a save, and then asks the library to move the items;
 * the library's renamed signal later rewrites the ids. load has to run before any decision,
 * because each save replaces the whole stored state with what is in memory. Failures of background
 * moves, saves and schedule calls are logged, while those of refresh, eraseAll and purge reach the
 * caller.
 */
#include "norvo_filer/services/photo_filer.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QVariantMap>

#include "platform/clock.h"
#include "platform/detach.h"
#include "platform/debug_log.h"
#include "platform/method_channel.h"
#include "platform/preferences.h"

namespace norvo {

namespace {

const QString kLog = QStringLiteral("photo filer");
const QString kScheduleLog = QStringLiteral("photo filer schedule");

// The widest span of moments the stored milliseconds may name (100 million
// days either side of the epoch); a number beyond it is no moment at all.
constexpr double kMaxMoment = 8.64e15;

// The pointer must hold an exception: rethrowing is the only way to get at its type, and
// rethrowing a null pointer is undefined.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// One JSON value as compact text; wrapped in an array because a document
// holds only objects and arrays.
QString jsonText(const QJsonValue& value)
{
    // The text "a" becomes ["a"] in the array, and cutting one character off each end leaves "a"
    // with its quotes, ready to be placed in a larger JSON text.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// A text comes back without quotes, and another kind as its JSON, so the number 5 gives 5. Ids and
// map values of an unexpected kind are thus kept rather than refused.
QString textForm(const QJsonValue& value)
{
    return value.isString() ? value.toString() : jsonText(value);
}

// Gives messages such as "hour" is not a number: "x", which load writes to the log.
[[noreturn]] void wrongKind(const QString& key, const char* wanted, const QJsonValue& value)
{
    throw std::runtime_error(QString(QLatin1Char('"') % key % QStringLiteral("\" is not ") %
                                     QLatin1String(wanted) % QStringLiteral(": ") % jsonText(value))
                                 .toStdString());
}

bool absent(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull();
}

// The fraction is cut off and the limits are applied before the conversion to int, which would be
// undefined for a double too large for it. Within 0 to 23, 7.9 gives 7, -5 gives 0 and 1e20 gives
// 23.
int wholeWithin(double number, int low, int high)
{
    const double whole = std::trunc(number);
    return whole < low ? low : whole > high ? high : int(whole);
}

QDateTime momentOf(const QString& key, const QJsonValue& value)
{
    // The range is tested on the double, before the cast to qint64, so a huge number ends in an
    // exception and not in an undefined conversion.
    const double whole = std::trunc(value.toDouble());
    if (std::fabs(whole) > kMaxMoment)
        wrongKind(key, "a moment", value);
    return QDateTime::fromMSecsSinceEpoch(qint64(whole));
}

// An absent value gives an empty map, so reading a state without this key clears the field instead
// of leaving it as it was.
QHash<QString, QString> textMap(const QString& key, const QJsonValue& value)
{
    QHash<QString, QString> result;
    if (absent(value))
        return result;
    if (!value.isObject())
        wrongKind(key, "an object", value);
    const QJsonObject object = value.toObject();
    for (auto it = object.begin(); it != object.end(); ++it)
        result.insert(it.key(), textForm(it.value()));
    return result;
}

// Absent and null both mean no folder, which optionalText writes back as null; an empty text is
// still a folder.
std::optional<QString> folderOf(const QString& key, const QJsonValue& value)
{
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        wrongKind(key, "a text", value);
    return value.toString();
}

QJsonValue optionalText(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonObject objectOf(const QHash<QString, QString>& map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Runs detached from its caller: the items and folder are taken by value because they must outlive
// the call, and the filer is held weakly because it may be gone when the move ends. No one awaits
// the result, so a failure of the move or of the refresh after it stops here in the log.
QCoro::Task<void> moveInLibrary(QPointer<PhotoFiler> filer, QList<LibraryItem> items,
                                QString folder)
{
    std::exception_ptr failure;
    try {
        auto moving = MediaLibrary::instance().moveTo(items, folder);
        const int moved = co_await std::move(moving);
        // Nothing moved: the decision stays recorded and the list is still right.
        if (moved > 0 && filer) {
            auto refreshing = filer->refresh();
            co_await std::move(refreshing);
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    debugLog(kLog, errorText(failure));
}

// The arguments are a copy owned by the coroutine, since sendSchedule returns without waiting for
// the channel's answer.
QCoro::Task<void> sendScheduleCall(QVariantMap arguments)
{
    std::exception_ptr failure;
    try {
        const MethodChannel channel(QString::fromLatin1(MethodChannel::kStorage));
        auto calling = channel.invokeMethod(QStringLiteral("schedule"), arguments);
        co_await std::move(calling);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    debugLog(kScheduleLog, errorText(failure));
}

} // namespace

PhotoFiler& PhotoFiler::instance()
{
    static PhotoFiler s_filer;
    return s_filer;
}

PhotoFiler::PhotoFiler(Preferences* preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences)
{
}

PhotoFiler::~PhotoFiler() = default;

Preferences& PhotoFiler::preferences() const
{
    // The app's store is looked up each time: tests may replace it.
    return m_preferences ? *m_preferences : Preferences::instance();
}

// ---- Loading and saving ---------------------------------------------------

void PhotoFiler::readState(const QJsonObject& state)
{
    // Each key takes effect as soon as it is read, so a key of the wrong
    // kind leaves the keys before it read and the rest as they were.
    const QJsonValue askDaily = state.value(QStringLiteral("askDaily"));
    // Only a real false turns the ask off; a missing key, null or a value of another kind such as
    // "no" turns it on.
    m_askDaily = !(askDaily.isBool() && !askDaily.toBool());

    const QString hourKey = QStringLiteral("hour");
    const QJsonValue hour = state.value(hourKey);
    // An absent hour or minute leaves the present value, which in a new filer is the default
    // 20:00.
    if (!absent(hour)) {
        if (!hour.isDouble())
            wrongKind(hourKey, "a number", hour);
        m_hour = wholeWithin(hour.toDouble(), 0, 23);
    }

    const QString minuteKey = QStringLiteral("minute");
    const QJsonValue minute = state.value(minuteKey);
    if (!absent(minute)) {
        if (!minute.isDouble())
            wrongKind(minuteKey, "a number", minute);
        m_minute = wholeWithin(minute.toDouble(), 0, 59);
    }

    const QString filedKey = QStringLiteral("filed");
    m_filed = textMap(filedKey, state.value(filedKey));

    const QString deletedKey = QStringLiteral("deleted");
    const QJsonValue deleted = state.value(deletedKey);
    // Collected aside and assigned only once complete, so that an exception from momentOf halfway
    // through leaves m_deleted as it was. The same holds for the seen ids below.
    QHash<QString, QDateTime> deletions;
    if (!absent(deleted)) {
        if (!deleted.isObject())
            wrongKind(deletedKey, "an object", deleted);
        const QJsonObject object = deleted.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // An entry that is not a number is passed over and its item counts as not deleted, but
            // a number beyond kMaxMoment stops the whole read.
            if (it.value().isDouble())
                deletions.insert(it.key(), momentOf(deletedKey, it.value()));
        }
    }
    m_deleted = deletions;

    const QString seenKey = QStringLiteral("seen");
    const QJsonValue seen = state.value(seenKey);
    QSet<QString> seenIds;
    if (!absent(seen)) {
        if (!seen.isArray())
            wrongKind(seenKey, "an array", seen);
        for (const QJsonValue& id : seen.toArray())
            seenIds.insert(textForm(id));
    }
    m_seen = seenIds;

    const QString sinceKey = QStringLiteral("since");
    const QJsonValue since = state.value(sinceKey);
    // A value of another kind is ignored without an error; load then sets the moment itself if
    // there still is none.
    if (since.isDouble())
        m_since = momentOf(sinceKey, since);

    const QJsonValue reviewedDay = state.value(QStringLiteral("reviewedDay"));
    m_reviewedDay = absent(reviewedDay) ? QString() : textForm(reviewedDay);

    // Each pair carries a pointer to the member, so the assignment reaches the filer although the
    // pairs are copies. The keys are read in this order, and a folder of the wrong kind stops
    // before those after it.
    for (auto [key, field] : {std::pair{QStringLiteral("unfiledFolder"), &m_unfiledFolder},
                              std::pair{QStringLiteral("keepFolder"), &m_keepFolder},
                              std::pair{QStringLiteral("trashFolder"), &m_trashFolder}})
        *field = folderOf(key, state.value(key));

    const QString originKey = QStringLiteral("origin");
    m_origin = textMap(originKey, state.value(originKey));
}

// The text is parsed in full before the filer is touched, so text that is not a JSON object
// changes nothing.
void PhotoFiler::readStoredState(const QString& text, PhotoFiler& filer)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error(
            QString(QStringLiteral("stored state is not JSON: ") % error.errorString())
                .toStdString());
    if (!document.isObject())
        throw std::runtime_error("stored state is not a JSON object");
    filer.readState(document.object());
}

QString PhotoFiler::stateText() const
{
    QJsonObject deleted;
    // JSON numbers are doubles; milliseconds up to kMaxMoment stay below 2 to the power of 53
    // (about 9.007e15), so they are stored exactly.
    for (auto it = m_deleted.begin(); it != m_deleted.end(); ++it)
        deleted.insert(it.key(), double(it.value().toMSecsSinceEpoch()));
    QStringList seen(m_seen.begin(), m_seen.end());
    // A QSet has no dependable order; sorting makes equal states give equal text.
    seen.sort();

    // Written by hand: a JSON object of Qt keeps its keys sorted, and the
    // stored form has a fixed order of its own.
    const std::pair<const char*, QJsonValue> fields[] = {
        {"askDaily", m_askDaily},
        {"hour", m_hour},
        {"minute", m_minute},
        {"filed", objectOf(m_filed)},
        {"deleted", deleted},
        {"seen", QJsonArray::fromStringList(seen)},
        {"since", m_since ? QJsonValue(double(m_since->toMSecsSinceEpoch()))
                          : QJsonValue(QJsonValue::Null)},
        {"reviewedDay", m_reviewedDay},
        {"unfiledFolder", optionalText(m_unfiledFolder)},
        {"keepFolder", optionalText(m_keepFolder)},
        {"trashFolder", optionalText(m_trashFolder)},
        {"origin", objectOf(m_origin)},
    };
    QString text = QStringLiteral("{");
    for (const auto& [key, value] : fields) {
        // Longer than the opening brace means that a field has already been written, so a comma is
        // due.
        if (text.size() > 1)
            text += QLatin1Char(',');
        text += QString(QLatin1Char('"') % QLatin1String(key) % QStringLiteral("\":") % jsonText(value));
    }
    return text + QLatin1Char('}');
}

QCoro::Task<void> PhotoFiler::load()
{
    // The flag is set before the first await, so a second load that starts while the first is
    // still saving goes straight to the refresh and does not read the state again.
    if (!m_readStarted) {
        m_readStarted = true;
        try {
            if (const auto stored = preferences().getString(QString::fromLatin1(kStateKey)))
                readStoredState(*stored, *this);
        } catch (const std::exception& e) {
            debugLog(kLog, QString::fromUtf8(e.what()));
            // Reading stopped, and the save below writes what was read over
            // the rest: the stored text is kept aside first, so that a single
            // damaged key never costs the user their filing history.
            const QString aside = QString::fromLatin1(kStateKey) + QStringLiteral(".unread");
            if (const auto stored = preferences().getString(QString::fromLatin1(kStateKey)))
                preferences().setString(aside, *stored);
        }
        // On a first run the queue starts from this moment, so photos taken earlier do not flood
        // it; they still show in unfiled.
        if (!m_since)
            m_since = Clock::now();
        // From here on the library's changed signal may start refreshes of its own, even while the
        // save below is still waiting.
        m_loaded = true;
        QPointer<PhotoFiler> self(this);
        auto saving = save();
        co_await std::move(saving);
        if (!self)
            co_return;
        sendSchedule();
    }
    auto refreshing = refresh();
    co_await std::move(refreshing);
}

// Safe to overlap with itself by way of pass numbers. If passes 1 and 2 run together and 2 ends
// first, m_shownPass becomes 2, and the older listing of pass 1 is dropped when it arrives.
QCoro::Task<void> PhotoFiler::refresh()
{
    // Connected before the listing is asked for, so that ids renamed in the meantime reach the
    // tables.
    followLibrary();
    const int pass = ++m_refreshPass;
    ++m_refreshesRunning;
    m_refreshing = true;
    Q_EMIT changed();
    QPointer<PhotoFiler> self(this);
    // The error is held back so that the running count and the signal are brought up to date
    // first; rethrown at once, it would leave m_refreshing true for good.
    std::exception_ptr failure;
    QList<LibraryItem> listed;
    try {
        auto listing = MediaLibrary::instance().everything();
        listed = co_await std::move(listing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The filer was destroyed during the wait: only the coroutine's own locals may be used now.
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
    --m_refreshesRunning;
    if (!failure && pass > m_shownPass) {
        m_shownPass = pass;
        m_items = listed;
        // Needs the new listing in place, and runs before the signal so that listeners see items
        // and deletions that agree.
        forgetPutBack();
    }
    m_refreshing = m_refreshesRunning > 0;
    Q_EMIT changed();
    if (failure)
        std::rethrow_exception(failure);
}

// The state text is built before the first wait, so changes made during the flush belong to the
// next save. No member is used after the await, which is why no QPointer guards it.
QCoro::Task<void> PhotoFiler::save()
{
    try {
        Preferences& store = preferences();
        store.setString(QString::fromLatin1(kStateKey), stateText());
        auto flushing = store.flush();
        const bool written = co_await std::move(flushing);
        if (!written)
            debugLog(kLog, QStringLiteral("could not write the preferences file"));
    } catch (const std::exception& e) {
        debugLog(kLog, QString::fromUtf8(e.what()));
    }
}

// A QCoro task begins to run at once and goes on when its handle is dropped, so the text has been
// handed to the store by the time this returns; only the flush may still be pending.
void PhotoFiler::startSave()
{
    save();
}

void PhotoFiler::notifyAndSave()
{
    Q_EMIT changed();
    startSave();
}

void PhotoFiler::sendSchedule()
{
    sendScheduleCall(QVariantMap{{QStringLiteral("on"), m_askDaily},
                                 {QStringLiteral("hour"), m_hour},
                                 {QStringLiteral("minute"), m_minute}});
}

// ---- Lists ----------------------------------------------------------------

QList<LibraryItem> PhotoFiler::queue() const
{
    // Walks the library's order backwards. An item must be undecided, lie in the unfiled folder if
    // one is set, and be taken at or after m_since if that is set.
    QList<LibraryItem> result;
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it) {
        const LibraryItem& item = *it;
        if (m_seen.contains(item.id) || m_filed.contains(item.id) || m_deleted.contains(item.id))
            continue;
        if (m_unfiledFolder && item.folder != *m_unfiledFolder)
            continue;
        if (m_since && !(item.taken >= *m_since))
            continue;
        result.append(item);
    }
    return result;
}

// Unlike queue, this ignores both m_seen and m_since, so an item that was left, or is older than
// the first run, can still be filed from here.
QList<LibraryItem> PhotoFiler::unfiled() const
{
    QList<LibraryItem> result;
    for (const LibraryItem& item : m_items) {
        if (m_filed.contains(item.id) || m_deleted.contains(item.id))
            continue;
        if (m_unfiledFolder && item.folder != *m_unfiledFolder)
            continue;
        result.append(item);
    }
    return result;
}

QList<LibraryItem> PhotoFiler::toFile() const
{
    QList<LibraryItem> result = unfiled();
    std::reverse(result.begin(), result.end());
    return result;
}

QList<LibraryItem> PhotoFiler::filedItems() const
{
    QList<LibraryItem> result;
    for (const LibraryItem& item : m_items) {
        // A deletion outweighs a filed mark, so an item whose stored state holds both appears only
        // among the deleted ones.
        if (m_filed.contains(item.id) && !m_deleted.contains(item.id))
            result.append(item);
    }
    return result;
}

QList<LibraryItem> PhotoFiler::inDeleted() const
{
    QList<LibraryItem> result;
    for (const LibraryItem& item : m_items) {
        if (m_deleted.contains(item.id))
            result.append(item);
    }
    return result;
}

// With the ask at 20:00, 19:59 is too early and 20:00 is due, until reviewed() records the day.
// After midnight the new day's hour counts, so an ask missed the evening before waits until 20:00
// again.
bool PhotoFiler::due() const
{
    if (!m_askDaily)
        return false;
    const QDateTime now = Clock::now().toLocalTime();
    const QDateTime askAt(now.date(), QTime(m_hour, m_minute));
    if (now < askAt)
        return false;
    if (m_reviewedDay == dayOf(now))
        return false;
    return !queue().isEmpty();
}

// ---- Decisions ------------------------------------------------------------

void PhotoFiler::file(const LibraryItem& item)
{
    fileAll({item});
}

void PhotoFiler::leave(const LibraryItem& item)
{
    // Takes the item out of the queue only; it is neither filed nor moved and stays in unfiled.
    m_seen.insert(item.id);
    notifyAndSave();
}

void PhotoFiler::deleteItem(const LibraryItem& item)
{
    deleteAll({item});
}

void PhotoFiler::unfile(const LibraryItem& item)
{
    unfileAll({item});
}

void PhotoFiler::restore(const LibraryItem& item)
{
    restoreAll({item});
}

// Filing cancels a deletion, as deleting cancels a filing, so no id handled here is left in both
// tables. The decision is saved before the move is asked for and stands even if the move fails;
// without a keep folder nothing moves.
void PhotoFiler::fileAll(const QList<LibraryItem>& items)
{
    for (const LibraryItem& item : items) {
        m_filed.insert(item.id, QString::fromLatin1(kFiledMark));
        m_deleted.remove(item.id);
        m_seen.insert(item.id);
    }
    notifyAndSave();
    moveTo(items, m_keepFolder);
}

void PhotoFiler::deleteAll(const QList<LibraryItem>& items)
{
    // One moment for the whole list, so the items leave the Trash together.
    const QDateTime now = Clock::now();
    for (const LibraryItem& item : items) {
        // Deleting an item again replaces its moment, so its time in the Trash starts anew.
        m_deleted.insert(item.id, now);
        m_filed.remove(item.id);
        m_seen.insert(item.id);
    }
    notifyAndSave();
    moveTo(items, trashAlbum());
}

// The seen mark stays, so the item returns to unfiled but not to the queue. Only items lying in
// the present keep folder are sent home; the others are where they belong or were moved by the
// user.
void PhotoFiler::unfileAll(const QList<LibraryItem>& items)
{
    QList<LibraryItem> kept;
    for (const LibraryItem& item : items) {
        m_filed.remove(item.id);
        if (in(item, m_keepFolder))
            kept.append(item);
    }
    notifyAndSave();
    home(kept);
}

// deleteAll dropped any filed mark, so a restored item comes back as unfiled. It stays seen, and
// it is moved only if it is listed in the trash album.
void PhotoFiler::restoreAll(const QList<LibraryItem>& items)
{
    QList<LibraryItem> trashed;
    for (const LibraryItem& item : items) {
        m_deleted.remove(item.id);
        if (in(item, trashAlbum()))
            trashed.append(item);
    }
    notifyAndSave();
    home(trashed);
}

// Sets the three tables to what stepOf recorded, saves, and then moves the item to the place that
// fits: the trash album if it was deleted, the keep folder if it was filed, otherwise its home.
// The step has to be taken before the action it undoes.
void PhotoFiler::putBack(const Step& step)
{
    // The step may be older than a move that gave the item a new id.
    const QString id = currentId(step.id);
    if (!step.filed)
        m_filed.remove(id);
    else if (!m_filed.contains(id))
        m_filed.insert(id, QString::fromLatin1(kFiledMark));
    if (step.deleted)
        m_deleted.insert(id, *step.deleted);
    else
        m_deleted.remove(id);
    if (step.seen)
        m_seen.insert(id);
    else
        m_seen.remove(id);
    notifyAndSave();

    const auto found = std::find_if(m_items.cbegin(), m_items.cend(),
                                    [&](const LibraryItem& item) { return item.id == id; });
    if (found == m_items.cend()) {
        // An item the library put into the app's Trash is no longer listed;
        // undoing its deletion brings it back from there.
        const auto trash = MediaLibrary::instance().trashAlbum();
        if (trash && !step.deleted && m_origin.contains(id)) {
            // Stands in for the listing's entry: home looks up the origin by the id and compares
            // the folder, so these two fields are enough for it to choose the destination.
            LibraryItem trashed;
            trashed.id = id;
            trashed.folder = *trash;
            home({trashed});
        }
        return;
    }
    // A copy, because the moves below go through showMoved, which changes the entries of m_items.
    const LibraryItem item = *found;
    if (!step.deleted && !step.filed) {
        if (in(item, trashAlbum()) || in(item, m_keepFolder))
            home({item});
    } else if (!step.deleted) {
        moveTo({item}, m_keepFolder);
    } else {
        moveTo({item}, trashAlbum());
    }
}

// Affects later filings only: nothing is moved, and items in the former folder no longer count as
// being in the keep folder when they are unfiled.
void PhotoFiler::setKeepFolder(const std::optional<QString>& folder)
{
    if (m_keepFolder == folder)
        return;
    m_keepFolder = folder;
    notifyAndSave();
}

// The stored folder comes first. If the library has none either, the result is empty and deleting
// moves nothing: the item is only marked.
std::optional<QString> PhotoFiler::trashAlbum() const
{
    return m_trashFolder ? m_trashFolder : MediaLibrary::instance().trashAlbum();
}

// Called before listings and moves, and cheap when the library is unchanged. The early return also
// prevents a second connection to the same library, which would run rename twice for one signal.
void PhotoFiler::followLibrary()
{
    MediaLibrary* library = &MediaLibrary::instance();
    if (m_library == library)
        return;
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    connect(library, &MediaLibrary::renamed, this, &PhotoFiler::rename);
    // A library that watches its files says when other programs changed
    // them; the lists follow without waiting for the next activation.
    connect(library, &MediaLibrary::changed, this, [this] {
        if (m_loaded)
            detach(refresh(), "photo filer");
    });
}

void PhotoFiler::showMoved(const QList<LibraryItem>& items, const QString& folder)
{
    // A library of real files moves them one after another; the items are
    // shown where they go at once, so an undo that comes before the
    // move's end is sent after it, from there. Other libraries are listed
    // again when their moves end.
    if (!MediaLibrary::instance().trashAlbum() || m_trashFolder)
        return;
    for (const LibraryItem& moved : items) {
        // Only the listing's folder changes; the id stays until the library reports a new one
        // through renamed.
        for (LibraryItem& item : m_items) {
            if (item.id == moved.id)
                item.folder = folder;
        }
    }
}

void PhotoFiler::forgetPutBack()
{
    // A library that keeps deleted items in the app's Trash lists them no
    // more; one listed outside it again was put back from the Trash tab (or
    // never left), and is no longer deleted.
    const auto trash = MediaLibrary::instance().trashAlbum();
    if (!trash || m_trashFolder)
        return;
    bool forgot = false;
    for (const LibraryItem& item : std::as_const(m_items)) {
        // The folder is tested first, so the deletion mark is removed only for items outside the
        // Trash; remove tells whether there was one, which avoids a save when nothing changed.
        if (item.folder != *trash && m_deleted.remove(item.id))
            forgot = true;
    }
    if (forgot)
        startSave();
}

// With links a to b and b to c, an undo step that holds a finds c; an id that was not renamed
// comes back unchanged.
QString PhotoFiler::currentId(QString id) const
{
    // Each move adds one link; a cycle (moved there and back) ends at the
    // first id seen twice.
    QSet<QString> visited;
    while (m_renamedTo.contains(id) && !visited.contains(id)) {
        visited.insert(id);
        id = m_renamedTo.value(id);
    }
    return id;
}

// Carries each decision, the remembered home and the listed entry over to the new id. Without this
// a moved item would look undecided, since the tables know it only by id.
void PhotoFiler::rename(const QHash<QString, QString>& newIds)
{
    for (auto it = newIds.cbegin(); it != newIds.cend(); ++it) {
        const QString& from = it.key();
        const QString& to = it.value();
        // An unchanged id must not go on: the link would be added and removed again, and the rest
        // would be done for nothing.
        if (from == to)
            continue;
        if (m_filed.contains(from))
            m_filed.insert(to, m_filed.take(from));
        if (m_deleted.contains(from))
            m_deleted.insert(to, m_deleted.take(from));
        if (m_seen.remove(from))
            m_seen.insert(to);
        if (m_origin.contains(from))
            m_origin.insert(to, m_origin.take(from));
        m_renamedTo.insert(from, to);
        // The new id is current, so it must not lead anywhere. After a to b and then b back to a,
        // only b to a remains, and both ids resolve to a.
        m_renamedTo.remove(to);
        const QString path = MediaLibrary::pathOfFileId(to);
        for (LibraryItem& item : m_items) {
            if (item.id != from)
                continue;
            item.id = to;
            // The folder is the path up to its last slash: /photos/keep/x.jpg gives /photos/keep.
            item.folder = path.left(path.lastIndexOf(QLatin1Char('/')));
        }
    }
    notifyAndSave();
}

void PhotoFiler::forget(const QSet<QString>& ids)
{
    for (const QString& id : ids) {
        m_deleted.remove(id);
        m_filed.remove(id);
        m_seen.remove(id);
    }
    if (!ids.isEmpty())
        m_items.removeIf([&](const LibraryItem& item) { return ids.contains(item.id); });
}

// Only the ids the library reports as deleted are forgotten, so items that were refused keep their
// decisions and stay listed. The list is taken by value because it must last across the wait.
QCoro::Task<int> PhotoFiler::eraseAll(QList<LibraryItem> items)
{
    if (items.isEmpty())
        co_return 0;
    QPointer<PhotoFiler> self(this);
    auto deleting = MediaLibrary::instance().deleteItems(items);
    const QSet<QString> ids = co_await std::move(deleting);
    if (!self)
        co_return int(ids.size());
    forget(ids);
    notifyAndSave();
    co_return int(ids.size());
}

// Goes by the listed items: one that is not in m_items is not deleted from the library here, even
// if its time is over.
QCoro::Task<int> PhotoFiler::purge()
{
    const QDateTime now = Clock::now();
    QList<LibraryItem> expired;
    for (const LibraryItem& item : m_items) {
        const auto goes = goesAt(item);
        if (goes && *goes <= now)
            expired.append(item);
    }
    // An empty listing may only mean the library could not be read: it
    // must never wipe the deletions.
    if (!m_items.isEmpty()) {
        QSet<QString> present;
        for (const LibraryItem& item : m_items)
            present.insert(item.id);
        // Drops the marks of items that are no longer listed, so that the table does not grow with
        // ids that are gone. The save in either branch below stores the result.
        m_deleted.removeIf([&](const auto& entry) { return !present.contains(entry.key()); });
    }
    if (expired.isEmpty()) {
        notifyAndSave();
        co_return 0;
    }
    QPointer<PhotoFiler> self(this);
    auto deleting = MediaLibrary::instance().deleteItems(expired);
    const QSet<QString> ids = co_await std::move(deleting);
    if (!self)
        co_return int(ids.size());
    forget(ids);
    notifyAndSave();
    co_return int(ids.size());
}

// ---- Library moves --------------------------------------------------------

bool PhotoFiler::in(const LibraryItem& item, const std::optional<QString>& folder) const
{
    return folder && item.folder == *folder;
}

// Remembers where each item came from before it leaves, so that home can bring it back. Items
// already in the folder are skipped and gain no origin, and if none remain the library is not
// called.
void PhotoFiler::moveTo(const QList<LibraryItem>& items, const std::optional<QString>& folder)
{
    if (!folder)
        return;
    followLibrary();
    QList<LibraryItem> movers;
    bool remembered = false;
    for (const LibraryItem& item : items) {
        if (item.folder == *folder)
            continue;
        movers.append(item);
        // The first folder is the item's home; later moves must not replace it.
        if (!m_origin.contains(item.id)) {
            m_origin.insert(item.id, item.folder);
            remembered = true;
        }
    }
    if (movers.isEmpty())
        return;
    // The decision's save has already started: without this one the home
    // folder would be lost if the app ended before the next change.
    if (remembered)
        startSave();
    // The movers are copies that still carry the old folder, so the library gets the items as they
    // were before the listing was changed.
    showMoved(movers, *folder);
    moveInLibrary(this, movers, *folder);
}

// Sends each item to its remembered folder, or to the unfiled folder if it has none; with neither
// it stays where it is.
void PhotoFiler::home(const QList<LibraryItem>& items)
{
    followLibrary();
    QList<std::pair<QString, QList<LibraryItem>>> groups;
    bool forgot = false;
    for (const LibraryItem& item : items) {
        std::optional<QString> destination = m_unfiledFolder;
        if (m_origin.contains(item.id)) {
            // The origin is used up here, so the next move away remembers the folder the item lies
            // in then. Were it kept, moveTo would hold on to an outdated home.
            destination = m_origin.take(item.id);
            forgot = true;
        }
        if (!destination || item.folder == *destination)
            continue;
        // The library moves a list into one folder at a time, so items are gathered by
        // destination: two from A and one from B make two moves.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const auto& g) { return g.first == *destination; });
        if (group == groups.end())
            groups.append({*destination, {item}});
        else
            group->second.append(item);
    }
    if (forgot)
        startSave();
    for (const auto& [destination, members] : groups) {
        showMoved(members, destination);
        moveInLibrary(this, members, destination);
    }
}

// ---- Other operations -----------------------------------------------------

PhotoFiler::Step PhotoFiler::stepOf(const LibraryItem& item) const
{
    Step step;
    if (const auto it = m_deleted.constFind(item.id); it != m_deleted.constEnd())
        step.deleted = it.value();
    step.filed = m_filed.contains(item.id);
    step.id = item.id;
    step.seen = m_seen.contains(item.id);
    return step;
}

// Deleted on 3 March at 10:00 UTC, an item goes on 10 March at 10:00 UTC, as kKeepSeconds is seven
// days; purge takes it from that very second. An item that is not deleted has no such moment.
std::optional<QDateTime> PhotoFiler::goesAt(const LibraryItem& item) const
{
    const auto it = m_deleted.constFind(item.id);
    if (it == m_deleted.constEnd())
        return std::nullopt;
    return it.value().addSecs(kKeepSeconds);
}

void PhotoFiler::reviewed()
{
    // Uses the same local date text that due compares with, so the ask rests until the local day
    // changes.
    m_reviewedDay = dayOf(Clock::now());
    notifyAndSave();
}

// With ask set, the method that asks the user is called instead of the plain query. A failing
// channel counts as not allowed, and no exception leaves this method.
QCoro::Task<bool> PhotoFiler::notificationsAllowed(bool ask)
{
    try {
        const MethodChannel channel(QString::fromLatin1(MethodChannel::kStorage));
        auto calling = channel.invokeMethod(ask ? QStringLiteral("askNotifications")
                                                : QStringLiteral("notificationsAllowed"));
        const QVariant answer = co_await std::move(calling);
        // Only a real "yes" counts: null or an answer of another kind is a no.
        co_return answer.typeId() == QMetaType::Bool && answer.toBool();
    } catch (...) {
        co_return false;
    }
}

// Fields left empty keep their value; an hour of 25 becomes 23 and one of -1 becomes 0. The
// schedule is sent last so that it carries the new values, and also when only one of them changed.
void PhotoFiler::setDaily(Daily daily)
{
    if (daily.on)
        m_askDaily = *daily.on;
    // Held within the clock so that the stored state always reads back the same.
    if (daily.hour)
        m_hour = qBound(0, *daily.hour, 23);
    if (daily.minute)
        m_minute = qBound(0, *daily.minute, 59);
    notifyAndSave();
    sendSchedule();
}

// Converted to local time first: a moment late in the evening in UTC may already belong to the
// next day. The padding keeps the text at a fixed width.
QString PhotoFiler::dayOf(const QDateTime& moment)
{
    const QDate date = moment.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// Looks for the word anywhere in the place and in any case, so Pictures/Screenshots matches too.
bool PhotoFiler::isScreenshot(const LibraryItem& item)
{
    return item.place.toLower().contains(QLatin1String("screenshot"));
}

} // namespace norvo
