#pragma once

#include <optional>

#include <QObject>
#include <QPointer>

#include "norvo_ui/theme/app_theme.h"

class QApplication;

namespace norvo {

class DesktopAppearance;
class ThemeStyle;

/**
 * @brief Owns the app's current theme: installs it on the application, follows
 * the desktop's light/dark preference and swaps the look with a cross-fade.
 *
 * NORVO_THEME=light|dark in the environment pins the brightness and the
 * desktop is not followed.
 */
class ThemeController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTransitionMs = 200;

    /** Follows the desktop through a DesktopAppearance made on the session bus (or registry). */
    explicit ThemeController(QObject* parent = nullptr);
    /** Follows the given source; null follows nothing. Not owned. */
    ThemeController(DesktopAppearance* desktop, QObject* parent);
    ~ThemeController() override;

    const Theme& theme() const { return m_theme; }
    Brightness brightness() const { return m_theme.brightness; }
    /** Whether NORVO_THEME pinned the brightness. */
    bool isPinned() const { return m_pinned.has_value(); }

    /** Installs style, palette, style sheet, fonts and tooltip placement; makes this controller the
     * active one. */
    void apply(QApplication& app);

    /** Switches the look, cross-fading every visible window once applied. */
    void setBrightness(Brightness brightness);
    void setDarkForTesting(bool dark)
    {
        setBrightness(dark ? Brightness::dark : Brightness::light);
    }

    /** The controller that applied last, or null. */
    static ThemeController* active();
    /** The active controller's theme; the light theme before any was applied. */
    static Theme current();

    /** NORVO_THEME read as a brightness; nothing when unset or unrecognised. */
    static std::optional<Brightness> pinnedByEnvironment();

Q_SIGNALS:
    void changed();

private:
    void installLook();
    void fadeVisibleWindows();

    Theme m_theme;
    std::optional<Brightness> m_pinned;
    DesktopAppearance* m_desktop = nullptr;
    QPointer<ThemeStyle> m_style;
    QApplication* m_app = nullptr;
};

} // namespace norvo
