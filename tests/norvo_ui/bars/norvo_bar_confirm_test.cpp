/*
 * Checks that the confirm button's text, enabled state and pulse follow from whether an action was
 * given, the busy flag and the strong flag. The first test walks a table of combinations, each on
 * a fresh widget. The second sets both flags on one widget and clears them again, to show that
 * nothing stays behind. Clicks are counted through the action's lambda.
 */
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "norvo_ui/bars/norvo_bar_confirm.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/controls/norvo_pulse.h"

namespace norvo {
namespace {

TEST(NorvoBarConfirmTest, EnabledOnlyWithAnActionAndNotBusyStrongPulses)
{
    struct Case
    {
        const char* name;
        bool withAction;
        bool busy;
        bool strong;
        bool enabled;
        const char* text;
    };
    const Case cases[] = {
        {"plain", true, false, false, true, "Done"},
        {"no action", false, false, false, false, "Done"},
        {"busy", true, true, false, false, ""},
        {"strong", true, false, true, true, "Done"},
        {"strong and busy", true, true, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int pressed = 0;
        std::function<void()> action;
        // Left unset, the std::function stays empty, and an empty action has to disable the
        // button.
        if (c.withAction)
            action = [&] { ++pressed; };
        NorvoBarConfirm confirm(QStringLiteral("Done"), action);
        confirm.setBusy(c.busy);
        confirm.setStrong(c.strong);
        confirm.show();

        EXPECT_EQ(confirm.button()->isEnabled(), c.enabled);
        EXPECT_EQ(confirm.button()->text(), QString::fromLatin1(c.text));
        // Busy blanks the visible text, yet the accessible name must stay, so that the button can
        // still be named.
        EXPECT_EQ(confirm.button()->accessibleName(), QStringLiteral("Done"));
        EXPECT_EQ(confirm.busyDot()->isVisible(), c.busy);
        EXPECT_GE(confirm.button()->height(), 40);
        // An ASSERT, because the lines below call through the pulse pointer.
        ASSERT_EQ(confirm.pulse() != nullptr, c.strong);
        if (c.strong) {
            EXPECT_TRUE(confirm.pulse()->isRunning());
            EXPECT_EQ(confirm.pulse()->period(), 1200);
        }
        QTest::mouseClick(confirm.button(), Qt::LeftButton);
        EXPECT_EQ(pressed, c.enabled ? 1 : 0);
    }
}

TEST(NorvoBarConfirmTest, LeavingStrongAndBusyBringsBackThePlainButton)
{
    int pressed = 0;
    NorvoBarConfirm confirm(QStringLiteral("OK"), [&] { ++pressed; });
    confirm.setStrong(true);
    confirm.setBusy(true);
    confirm.show();
    // Strong ends while busy is still set, so the widget passes through the busy-only state before
    // it is plain.
    confirm.setStrong(false);
    confirm.setBusy(false);

    EXPECT_EQ(confirm.pulse(), nullptr);
    EXPECT_TRUE(confirm.button()->isVisible());
    EXPECT_EQ(confirm.button()->text(), QStringLiteral("OK"));
    QTest::mouseClick(confirm.button(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
}

} // namespace
} // namespace norvo
