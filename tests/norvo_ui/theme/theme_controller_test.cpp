/*
 * Checks where the theme controller gets its brightness and what a switch does to live widgets.
 * The brightness comes from NORVO_THEME, from a direct call or from a desktop setting served on a
 * private bus. The variable and the application's palette are process-wide, so each test holds a
 * ThemeEnvironment guard while it builds a controller, and the guard restores the variable
 * afterwards.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "fake_portal.h"
#include "norvo_ui/theme/desktop_appearance.h"
#include "norvo_ui/theme/theme_controller.h"
#include "support/run_sync.h"

namespace norvo {
namespace {

/** @brief Sets NORVO_THEME for one scope and puts the old value back. */
class ThemeEnvironment
{
public:
    // Both members are read before the body changes the variable. A null value removes the
    // variable, while an empty one sets it to an empty text; the two are separate cases below.
    explicit ThemeEnvironment(const QByteArray& value)
        : m_old(qgetenv("NORVO_THEME")), m_had(qEnvironmentVariableIsSet("NORVO_THEME"))
    {
        if (value.isNull())
            qunsetenv("NORVO_THEME");
        else
            qputenv("NORVO_THEME", value);
    }
    ~ThemeEnvironment()
    {
        if (m_had)
            qputenv("NORVO_THEME", m_old);
        else
            qunsetenv("NORVO_THEME");
    }

private:
    QByteArray m_old;
    // Needed beside m_old because an empty old value alone does not tell whether the variable was
    // set.
    bool m_had;
};

// Looks the overlay up by object name; null means that no fade is running on the window.
QWidget* fadeOverlay(QWidget* window)
{
    return window->findChild<QWidget*>(QStringLiteral("norvoThemeFade"));
}

TEST(ThemeControllerTest, EnvironmentPinsTheBrightness)
{
    struct Case
    {
        QByteArray value;
        std::optional<Brightness> expected;
    };
    // Case and surrounding spaces are ignored; an empty or unknown word pins nothing, and the
    // controller then starts light as it has no desktop to ask.
    const Case cases[] = {
        {"dark", Brightness::dark}, {"light", Brightness::light}, {" DARK ", Brightness::dark},
        {"", std::nullopt},         {"blue", std::nullopt},       {QByteArray(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.isNull() ? "unset" : c.value.constData());
        const ThemeEnvironment env(c.value);
        EXPECT_EQ(ThemeController::pinnedByEnvironment(), c.expected);
        ThemeController controller(nullptr, nullptr);
        EXPECT_EQ(controller.brightness(), c.expected.value_or(Brightness::light));
        EXPECT_EQ(controller.isPinned(), c.expected.has_value());
    }
}

TEST(ThemeControllerTest, SwitchingCrossFadesAndChangesOnlyTheLook)
{
    const ThemeEnvironment env("light");
    ThemeController controller(nullptr, nullptr);
    controller.apply(*qApp);
    ASSERT_EQ(ThemeController::active(), &controller);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(QStringLiteral("holiday photos"));
    auto* label = new QLabel(QStringLiteral("3 items"));
    layout->addWidget(edit);
    layout->addWidget(label);
    window.resize(300, 160);
    window.show();
    edit->setCursorPosition(4);
    // Lets the layout settle before the geometry is recorded for the later comparison.
    QApplication::processEvents();
    const QRect geometry = window.geometry();
    const QColor lightSurface = AppTheme::light().scheme.surface;
    ASSERT_EQ(window.palette().color(QPalette::Window), lightSurface);

    QSignalSpy changed(&controller, &ThemeController::changed);
    // The variable pins this controller to light, yet a direct call still switches it: the pin
    // holds against the desktop, not against the setters. The checks that follow run without
    // processing events, so the switch must be complete on return.
    controller.setDarkForTesting(true);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(controller.theme().isDark());
    EXPECT_EQ(ThemeController::current(), AppTheme::dark());

    const ColorScheme dark = AppTheme::dark().scheme;
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark.surface);
    EXPECT_EQ(window.palette().color(QPalette::Window), dark.surface);
    EXPECT_EQ(edit->palette().color(QPalette::Text), dark.onSurface);

    // The old look lies over the window and fades away within the transition.
    QWidget* overlay = fadeOverlay(&window);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->geometry(), window.rect());
    const QImage before = overlay->grab().toImage();
    // Two pixels in from the corner lies in the layout's margin, clear of both widgets.
    EXPECT_EQ(before.pixelColor(before.width() - 2, before.height() - 2), lightSurface);
    // Runs events until the overlay can no longer be found, for at most three seconds.
    EXPECT_TRUE(test::waitUntil([&] { return fadeOverlay(&window) == nullptr; },
                                std::chrono::milliseconds(3000)));

    // Nothing but the look changed.
    EXPECT_EQ(edit->text(), QStringLiteral("holiday photos"));
    EXPECT_EQ(edit->cursorPosition(), 4);
    EXPECT_EQ(label->text(), QStringLiteral("3 items"));
    EXPECT_EQ(window.geometry(), geometry);
    EXPECT_TRUE(window.isVisible());
    const QImage after = window.grab().toImage();
    EXPECT_EQ(after.pixelColor(after.width() - 2, after.height() - 2), dark.surface);

    // Setting the same brightness again does nothing.
    controller.setBrightness(Brightness::dark);
    // Still the one signal from the first switch, and no new overlay.
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(fadeOverlay(&window), nullptr);

    controller.setDarkForTesting(false);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), lightSurface);
}

TEST(ThemeControllerTest, FollowsTheDesktopUnlessPinned)
{
    test::PrivateBus bus;
    ASSERT_TRUE(bus.ready());
    bus.servePortal(1, true);
    // Declared before both controllers, so it is destroyed after them. The served value 1 reads as
    // dark; 0, announced later, reads as light.
    DesktopAppearance desktop(bus.appSide());
    ASSERT_EQ(desktop.brightness(), Brightness::dark);

    std::unique_ptr<ThemeController> pinned;
    {
        // The guard ends before the desktop changes, so the pin must be taken when the controller
        // is built and kept from then on.
        const ThemeEnvironment env("light");
        pinned = std::make_unique<ThemeController>(&desktop, nullptr);
    }
    // The braces matter: with parentheses this line would declare a function and leave the
    // variable alone.
    const ThemeEnvironment unset{QByteArray()};
    ThemeController following(&desktop, nullptr);
    EXPECT_EQ(following.brightness(), Brightness::dark);
    EXPECT_EQ(pinned->brightness(), Brightness::light);

    QSignalSpy followed(&following, &ThemeController::changed);
    QSignalSpy ignored(pinned.get(), &ThemeController::changed);
    ASSERT_TRUE(bus.announceUntil(0, [&] { return !followed.isEmpty(); }));
    EXPECT_EQ(following.brightness(), Brightness::light);
    bus.announce(1);
    // wait() reports only signals emitted after it starts, so the change must arrive through the
    // event loop.
    ASSERT_TRUE(followed.wait(5000));
    EXPECT_EQ(following.brightness(), Brightness::dark);
    EXPECT_EQ(pinned->brightness(), Brightness::light);
    // Checked last, once the other controller has followed both changes from the same desktop
    // object.
    EXPECT_EQ(ignored.size(), 0);
}

} // namespace
} // namespace norvo
