#pragma once

#include <optional>

#include <QDBusConnection>
#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include "norvo_ui/theme/color_scheme.h"

class QTimer;

namespace norvo {

/**
 * @brief Reads and follows the desktop's light/dark preference: the freedesktop
 * settings portal on Linux, the "AppsUseLightTheme" registry value on Windows.
 * Light when neither answers.
 */
class DesktopAppearance : public QObject
{
    Q_OBJECT
public:
    /** Follows the session bus (Linux) or the registry (Windows). */
    explicit DesktopAppearance(QObject* parent = nullptr);
    /** Follows the portal on the given bus; tests pass a private bus. */
    explicit DesktopAppearance(const QDBusConnection& bus, QObject* parent = nullptr);
    ~DesktopAppearance() override;

    Brightness brightness() const { return m_brightness; }
    /** Whether a source answered at all; when false the brightness is the light fallback. */
    bool isKnown() const { return m_known; }

    /**
     * The brightness a portal "color-scheme" value stands for, unwrapping the
     * nested variants the older Read method returns: 1 prefers dark, 0 (no
     * preference) and 2 (prefers light) mean light; anything else tells nothing.
     */
    static std::optional<Brightness> fromPortalValue(const QVariant& value);

Q_SIGNALS:
    void brightnessChanged(norvo::Brightness brightness);

public Q_SLOTS:
    // Public because QtDBus only delivers signals to public slots; not for callers.
    void onPortalSettingChanged(const QString& group, const QString& key,
                                const QDBusVariant& value);

private:
    void startPortal();
    std::optional<Brightness> readPortal();
    void startRegistry();
    void take(std::optional<Brightness> brightness);

    QDBusConnection m_bus;
    QTimer* m_registryPoll = nullptr;
    Brightness m_brightness = Brightness::light;
    bool m_known = false;
};

} // namespace norvo
