#pragma once

#include <memory>
#include <optional>

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>

#include <QCoroTask>

namespace norvo {

/** @brief The typed key-value preferences store, kept as one JSON file replaced whole on every save.
 *
 * Each value keeps its kind (bool, string, double, int); reading a key as
 * another kind than it was written with gives nothing, as if absent. Reads
 * are served from memory; writes are saved off the UI thread in the order
 * they were made. A file that cannot be read is never lost to a save: one
 * whose bytes make no sense is kept aside first, one that cannot be opened
 * is left alone and the saves fail. */
class Preferences : public QObject
{
    Q_OBJECT
public:
    enum class Kind { Bool, String, Double, Int };

    // The store of the app, in the application support folder.
    static Preferences& instance();
    // Drops the app's store so that the next instance() reads its file again
    // (tests, after pointing the platform folders elsewhere).
    static void resetInstanceForTesting();

    explicit Preferences(QString filePath, QObject* parent = nullptr);
    ~Preferences() override;

    QString filePath() const { return m_path; }

    std::optional<bool> getBool(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<Kind> kindOf(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setString(const QString& key, const QString& value);
    void setDouble(const QString& key, double value);
    void setInt(const QString& key, qint64 value);
    void remove(const QString& key);

    // Every stored key, or those starting with `prefix`, in sorted order.
    QStringList keys(const QString& prefix = {}) const;

    // Completes when every change made so far is on disk; true when the last save succeeded.
    QCoro::Task<bool> flush();
    // Call right after setting a choice: should the save it goes with fail,
    // "<prefix>: not saved: <value>" is logged, the caller's own line beside
    // the store's, saying which choice will be forgotten at the next start.
    void logIfNotSaved(const QString& prefix, const QString& value);
    // Blocks until pending saves are done; for shutdown.
    void waitForSaves();

    // The entries a file's bytes hold, by key, each {"kind", "value"}, less
    // those whose value does not fit their kind. Nothing when the bytes are
    // not a preferences file at all (not JSON, not an object, no object of
    // values); `error` then says why.
    static std::optional<QJsonObject> readValues(const QByteArray& bytes, QString* error = nullptr);
    // The bytes of the file holding the given entries.
    static QByteArray fileBytes(const QJsonObject& values);

Q_SIGNALS:
    void changed(const QString& key);

private:
    // What reading the file found, for the saves to act on first.
    enum class Found { Usable, Unreadable, Unopenable };

    void ensureLoaded() const;
    bool save(const QByteArray& bytes);
    std::optional<QJsonValue> valueOf(const QString& key, Kind kind) const;
    void put(const QString& key, Kind kind, const QJsonValue& value);
    void scheduleSave();
    void startSave();

    QString m_path;
    mutable bool m_loaded = false;
    mutable QJsonObject m_values;
    // Set by the read, which comes before any save; then only the writer
    // thread touches it.
    mutable Found m_found = Found::Usable;
    QThreadPool m_writer;
    QFuture<bool> m_lastSave;
    bool m_savePending = false;
};

} // namespace norvo
