/*
 * Keeps the hide-hidden flag in memory and in step with the preference store. Values from load(),
 * the store's change signal and the setter all pass through take(), which emits changed() only
 * when the flag differs.
 */
#include "norvo_files/services/files_settings.h"

#include <exception>

#include "platform/debug_log.h"
#include "platform/preferences.h"

namespace norvo {

namespace {
const QString kKey = QString::fromLatin1(FilesSettings::kHideHiddenKey);
}

FilesSettings& FilesSettings::instance()
{
    // Allocated once and never deleted, so no destructor runs at exit.
    static FilesSettings* settings = new FilesSettings(Preferences::instance());
    return *settings;
}

FilesSettings::FilesSettings(Preferences& preferences, QObject* parent)
    : QObject(parent), m_preferences(preferences)
{
    // Another part of the app writing the key is seen at once.
    connect(&m_preferences, &Preferences::changed, this, [this](const QString& key) {
        if (key != kKey)
            return;
        if (const auto stored = m_preferences.getBool(kKey))
            take(*stored);
    });
}

void FilesSettings::take(bool value)
{
    if (value == m_hideHidden)
        return;
    m_hideHidden = value;
    Q_EMIT changed();
}

QCoro::Task<void> FilesSettings::load()
{
    if (m_loaded)
        co_return;
    // Set before the read, so a read that throws is logged and not retried by later calls.
    m_loaded = true;
    try {
        if (const auto stored = m_preferences.getBool(kKey))
            take(*stored);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("files settings"), QString::fromStdString(e.what()));
    }
}

void FilesSettings::setHideHidden(bool value)
{
    if (value == m_hideHidden)
        return;
    // Memory goes first: if the store signals this write, take() finds the value equal and stops;
    // if the write throws, the new value still holds for this run.
    take(value);
    try {
        m_preferences.setBool(kKey, value);
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("files settings"), QString::fromStdString(e.what()));
    }
}

} // namespace norvo
