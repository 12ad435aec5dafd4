#pragma once

#include <QHash>
#include <QString>

#include <QCoroTask>

namespace norvo {

/**
 * @brief Which fold cards are open: kept for the whole run and in the preferences
 * store under "norvo.fold." + card key. Failures of the store are never reported;
 * the cards then keep their in-memory state.
 */
class NorvoFolds
{
public:
    static constexpr auto kPrefix = "norvo.fold.";

    /** The remembered flag; false for a card never touched. */
    static bool isOpen(const QString& key);

    /** Remembers the flag for the run at once, then writes it to the store and waits until it is saved. */
    static QCoro::Task<void> set(QString key, bool open);

    /** Reads every boolean "norvo.fold." entry, once per run; later calls find it done. */
    static QCoro::Task<void> load();
    static bool isLoaded();

    /** Forgets the run's state, as a new run of the app would start. */
    static void resetForTesting();

private:
    static QHash<QString, bool> s_open;
    static bool s_loaded;
};

} // namespace norvo
