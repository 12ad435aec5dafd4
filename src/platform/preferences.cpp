/*
 * Holds typed settings in memory as a JSON object and writes them out whole through a one-thread
 * pool. The first access loads the file via ensureLoaded, and from then on the getters look only
 * at m_values. Changes go through put or remove, which edit m_values, mark a save as pending and
 * emit changed. A zero-delay timer, flush or waitForSaves then calls startSave, which hands a
 * snapshot to save on the writer thread. What the load recorded in m_found decides whether save
 * may replace the existing file.
 */
#include "platform/preferences.h"

#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTimer>
#include <QtConcurrent>

#include <QCoroFuture>

#include "platform/atomic_file.h"
#include "platform/debug_log.h"
#include "platform/detach.h"
#include "platform/file_system_error.h"
#include "platform/platform_folders.h"

#include <sys/stat.h>

namespace norvo {

namespace {

const QString kLog = QStringLiteral("preferences");
const QString kKind = QStringLiteral("kind");
const QString kValue = QStringLiteral("value");

// These names are written to the file. Renaming one makes entries saved under the old name unknown
// to kindFromName, and readValues then drops them.
QString kindName(Preferences::Kind kind)
{
    switch (kind) {
    case Preferences::Kind::Bool: return QStringLiteral("bool");
    case Preferences::Kind::String: return QStringLiteral("string");
    case Preferences::Kind::Double: return QStringLiteral("double");
    case Preferences::Kind::Int: return QStringLiteral("int");
    }
    return {};
}

// Searches with kindName itself, so the two directions cannot disagree. A new kind must also join
// this list, or its entries are lost on load.
std::optional<Preferences::Kind> kindFromName(const QString& name)
{
    for (auto kind : {Preferences::Kind::Bool, Preferences::Kind::String, Preferences::Kind::Double,
                      Preferences::Kind::Int}) {
        if (kindName(kind) == name)
            return kind;
    }
    return std::nullopt;
}

bool valueFits(Preferences::Kind kind, const QJsonValue& v)
{
    switch (kind) {
    case Preferences::Kind::Bool: return v.isBool();
    case Preferences::Kind::String: return v.isString();
    case Preferences::Kind::Double: return v.isDouble();
    // JSON has a single number type, so an Int must prove to be whole: 3.0 passes, while for 3.5
    // toInteger gives 0 and the comparison fails.
    case Preferences::Kind::Int: return v.isDouble() && v.toDouble() == double(v.toInteger());
    }
    return false;
}

std::unique_ptr<Preferences>& appStore()
{
    static std::unique_ptr<Preferences> store;
    return store;
}

} // namespace

Preferences& Preferences::instance()
{
    auto& store = appStore();
    if (!store)
        store = std::make_unique<Preferences>(PlatformFolders::applicationSupport() +
                                              QStringLiteral("/preferences.json"));
    return *store;
}

void Preferences::resetInstanceForTesting()
{
    // The destructor waits for saves, so pending changes still reach the old path. References from
    // earlier instance() calls dangle afterwards.
    appStore().reset();
}

Preferences::Preferences(QString filePath, QObject* parent)
    : QObject(parent), m_path(std::move(filePath))
{
    // One writer thread keeps saves in the order the changes were made.
    m_writer.setMaxThreadCount(1);
    // A change made in the last moment of a run is written while the app
    // still lives, rather than from the exit-time destructors.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &Preferences::waitForSaves);
}

Preferences::~Preferences()
{
    // Queued saves use this object from the writer thread, so they must end before its members go.
    // A change whose timer has not fired yet is also saved here.
    waitForSaves();
}

void Preferences::ensureLoaded() const
{
    if (m_loaded)
        return;
    // Set before reading, so a failed read is not tried again: every early return below leaves the
    // store empty but loaded.
    m_loaded = true;
    // The file is a few hundred bytes read once per run: reading it where it
    // is first needed costs less than making every caller wait for it.
    QFile file(m_path);
    if (!file.exists())
        return;
    QByteArray bytes;
    // readAll returns whatever it got even when reading breaks off, so the error is checked after
    // it, not judged from the bytes.
    if (!file.open(QIODevice::ReadOnly) ||
        (bytes = file.readAll(), file.error() != QFile::NoError)) {
        debugLog(kLog, file.errorString() % QStringLiteral(": ") % m_path);
        // What it holds is unknown: a save would replace it with less.
        m_found = Found::Unopenable;
        return;
    }
    QString error;
    auto values = readValues(bytes, &error);
    if (!values) {
        debugLog(kLog, error % QStringLiteral(": ") % m_path);
        // An empty file holds nothing to keep.
        if (!bytes.isEmpty())
            m_found = Found::Unreadable;
        return;
    }
    m_values = std::move(*values);
}

std::optional<QJsonObject> Preferences::readValues(const QByteArray& bytes, QString* error)
{
    QJsonParseError parse;
    const auto doc = QJsonDocument::fromJson(bytes, &parse);
    // Works on a failed parse too: the null document gives an empty object, whose missing member
    // is not an object, so the next check catches both cases.
    const QJsonValue values = doc.object().value(QStringLiteral("values"));
    if (!doc.isObject() || !values.isObject()) {
        // Valid JSON of the wrong shape has no parser error and gets its own text: [1] is "not a
        // JSON object", {"values": 3} has "no object of values".
        if (error && parse.error != QJsonParseError::NoError)
            *error = parse.errorString();
        else if (error)
            *error = doc.isObject() ? QStringLiteral("no object of values")
                                    : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    QJsonObject read;
    const QJsonObject entries = values.toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        // An entry that is not an object turns into an empty one here; its empty kind name matches
        // nothing, so it is skipped like any other misfit.
        const QJsonObject entry = it.value().toObject();
        const auto kind = kindFromName(entry.value(kKind).toString());
        if (kind && valueFits(*kind, entry.value(kValue)))
            read.insert(it.key(), entry);
    }
    return read;
}

QByteArray Preferences::fileBytes(const QJsonObject& values)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("format"), 1}, {QStringLiteral("values"), values}})
        .toJson(QJsonDocument::Indented);
}

std::optional<QJsonValue> Preferences::valueOf(const QString& key, Kind kind) const
{
    ensureLoaded();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    const QJsonObject entry = it.value().toObject();
    // Kinds are not converted into each other: after setInt("a", 3), getDouble("a") gives nothing,
    // although both are numbers in JSON.
    if (entry.value(kKind).toString() != kindName(kind))
        return std::nullopt;
    return entry.value(kValue);
}

std::optional<bool> Preferences::getBool(const QString& key) const
{
    const auto v = valueOf(key, Kind::Bool);
    return v ? std::optional<bool>(v->toBool()) : std::nullopt;
}

std::optional<QString> Preferences::getString(const QString& key) const
{
    const auto v = valueOf(key, Kind::String);
    return v ? std::optional<QString>(v->toString()) : std::nullopt;
}

std::optional<double> Preferences::getDouble(const QString& key) const
{
    const auto v = valueOf(key, Kind::Double);
    return v ? std::optional<double>(v->toDouble()) : std::nullopt;
}

std::optional<qint64> Preferences::getInt(const QString& key) const
{
    const auto v = valueOf(key, Kind::Int);
    return v ? std::optional<qint64>(v->toInteger()) : std::nullopt;
}

std::optional<Preferences::Kind> Preferences::kindOf(const QString& key) const
{
    ensureLoaded();
    const auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        return std::nullopt;
    return kindFromName(it.value().toObject().value(kKind).toString());
}

void Preferences::setBool(const QString& key, bool value)
{
    put(key, Kind::Bool, value);
}

void Preferences::setString(const QString& key, const QString& value)
{
    put(key, Kind::String, value);
}

void Preferences::setDouble(const QString& key, double value)
{
    put(key, Kind::Double, value);
}

void Preferences::setInt(const QString& key, qint64 value)
{
    put(key, Kind::Int, value);
}

void Preferences::put(const QString& key, Kind kind, const QJsonValue& value)
{
    // Must come before the edit: a later load would replace m_values and lose the new entry.
    ensureLoaded();
    // JSON does not tell 2 from 2.0, so the kind has to be stored beside the value.
    const QJsonObject entry{{kKind, kindName(kind)}, {kValue, value}};
    // The kind is compared as well, so Int 1 replaced by Double 1 counts as a change. An absent
    // key gives an empty object, which equals no entry.
    if (m_values.value(key).toObject() == entry)
        return;
    m_values.insert(key, entry);
    scheduleSave();
    // Emitted after m_values is updated, so a slot that reads the key gets the new value.
    Q_EMIT changed(key);
}

void Preferences::remove(const QString& key)
{
    ensureLoaded();
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    scheduleSave();
    Q_EMIT changed(key);
}

QStringList Preferences::keys(const QString& prefix) const
{
    ensureLoaded();
    QStringList result;
    for (const QString& key : m_values.keys()) {
        if (key.startsWith(prefix))
            result.append(key);
    }
    return result;
}

void Preferences::scheduleSave()
{
    // Changes made in one burst (one event-loop turn) are saved once.
    if (m_savePending)
        return;
    m_savePending = true;
    // The flag, not the timer, tells whether a save is due. After put, put, flush, the save has
    // already started and the timer finds nothing to do. With this as context, the call is dropped
    // if the store is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_savePending)
            startSave();
    });
}

void Preferences::startSave()
{
    m_savePending = false;
    // fileBytes runs here, on the calling thread, so the writer gets its own bytes and never
    // touches m_values. Keeping only the newest future is enough, since the single writer finishes
    // earlier saves first.
    m_lastSave =
        QtConcurrent::run(&m_writer, [this, bytes = fileBytes(m_values)] { return save(bytes); });
}

// Runs on the writer thread. Each call carries the complete contents, so a later success makes up
// for an earlier failure.
bool Preferences::save(const QByteArray& bytes)
{
    const QByteArray native = QFile::encodeName(m_path);
    const QString notSaved = QStringLiteral("not saved: ");
    if (m_found == Found::Unopenable) {
        struct stat st;
        // lstat does not follow links, so a symbolic link with a missing target still counts as a
        // file being there.
        if (::lstat(native.constData(), &st) == 0) {
            debugLog(kLog,
                     notSaved % QStringLiteral("the file there could not be read: ") % m_path);
            return false;
        }
        m_found = Found::Usable; // gone since: nothing left to lose
    }
    if (m_found == Found::Unreadable) {
        // Once: the file written next is one this store can read.
        const QByteArray aside = keepAside(native);
        // Copied at once, because logging or building strings may change errno. ENOENT means the
        // file has vanished, so there is nothing to keep and the save goes on.
        const int code = errno;
        if (!aside.isEmpty()) {
            debugLog(kLog, QStringLiteral("the file could not be read and is kept as ") %
                               QFile::decodeName(aside));
        } else if (code != ENOENT) {
            debugLog(kLog,
                     notSaved % QStringLiteral("the file there could not be read, nor kept ") %
                         QStringLiteral("aside (") % QString::fromLocal8Bit(std::strerror(code)) %
                         QStringLiteral("): ") % m_path);
            return false;
        }
        // Reached only once the old file is kept or gone. After a failed attempt m_found stays
        // Unreadable, and the next save tries again.
        m_found = Found::Usable;
    }
    try {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        writeFileAtomically(native, bytes);
        return true;
    } catch (const FileSystemError& e) {
        debugLog(kLog, notSaved % e.message() % QStringLiteral(": ") % e.path());
        return false;
    }
}

QCoro::Task<bool> Preferences::flush()
{
    if (m_savePending)
        startSave();
    // The future is invalid until a first save has started; with nothing to write, flush reports
    // success.
    if (m_lastSave.isValid())
        co_return co_await m_lastSave;
    co_return true;
}

void Preferences::logIfNotSaved(const QString& prefix, const QString& value)
{
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // whereas captures would die with the temporary lambda at its first suspension.
    detach([](Preferences* self, QString prefix, QString value) -> QCoro::Task<void> {
        if (!co_await self->flush())
            debugLog(prefix, QStringLiteral("not saved: ") + value);
    }(this, prefix, value), "preferences");
}

void Preferences::waitForSaves()
{
    // Starts the pending save directly, since the timer may not get another event-loop turn during
    // shutdown.
    if (m_savePending)
        startSave();
    m_writer.waitForDone();
}

} // namespace norvo
