#include "norvo_ui/controls/norvo_folds.h"

#include <exception>

#include "platform/preferences.h"

namespace norvo {

QHash<QString, bool> NorvoFolds::s_open;
bool NorvoFolds::s_loaded = false;

bool NorvoFolds::isOpen(const QString& key)
{
    return s_open.value(key, false);
}

QCoro::Task<void> NorvoFolds::set(QString key, bool open)
{
    s_open.insert(key, open);
    try {
        Preferences& store = Preferences::instance();
        store.setBool(QString(QLatin1String(kPrefix) + key), open);
        co_await store.flush();
    } catch (const std::exception&) {
        // The card keeps its state for this run; next run it starts from what was stored before.
    }
}

QCoro::Task<void> NorvoFolds::load()
{
    if (s_loaded)
        co_return;
    try {
        const Preferences& store = Preferences::instance();
        const QString prefix = QLatin1String(kPrefix);
        for (const QString& key : store.keys(prefix)) {
            // An entry written under the prefix by something else, as text or number, is not a fold state.
            if (const std::optional<bool> open = store.getBool(key))
                s_open.insert(key.mid(prefix.size()), *open);
        }
    } catch (const std::exception&) {
        // Unreadable store: every card stays as it is, closed unless set this run.
    }
    s_loaded = true;
}

bool NorvoFolds::isLoaded()
{
    return s_loaded;
}

void NorvoFolds::resetForTesting()
{
    s_open.clear();
    s_loaded = false;
}

} // namespace norvo
