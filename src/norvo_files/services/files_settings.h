#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

namespace norvo {

class Preferences;

/** @brief The one setting that shapes every listing: whether hidden entries are left out. */
class FilesSettings : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kHideHiddenKey = "norvo_files.hideHidden";

    static FilesSettings& instance();
    // A settings object on another store (tests).
    explicit FilesSettings(Preferences& preferences, QObject* parent = nullptr);

    bool hideHidden() const { return m_hideHidden; }
    // Reads the stored value once per object; later calls find it read.
    QCoro::Task<void> load();
    void setHideHidden(bool value);

Q_SIGNALS:
    void changed();

private:
    void take(bool value);

    Preferences& m_preferences;
    bool m_hideHidden = true;
    bool m_loaded = false;
};

} // namespace norvo
