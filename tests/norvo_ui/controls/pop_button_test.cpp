/*
 * Checks the size, painting and click behaviour of PopButton in its normal and compact forms,
 * enabled and disabled. The painting tests put a button on a Backdrop, render it and sample pixels
 * at points worked out from pillRect, then compare them with colours computed from the current
 * theme. The same button then receives a click, and a signal spy counts what it emits.
 */
#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "controls_support.h"
#include "norvo_ui/controls/pop_button.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {
namespace {

using test::Backdrop;
using test::describe;
using test::near;
using test::over;
using test::snapshot;

class PopButtonTest : public test::StillControlsTest
{
};

TEST_F(PopButtonTest, NormalAndCompactFormsTakeTheirHeightsAndPaddings)
{
    struct Case
    {
        bool compact;
        QString icon;
        int height;
    };
    // title-medium lines are 24 high with 16 above and below; label-large 20 with 12.
    const Case cases[] = {{false, {}, 56}, {false, QStringLiteral("undo"), 56}, {true, {}, 44},
                          {true, QStringLiteral("undo"), 44}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "compact " << c.compact << " icon " << c.icon.toStdString());
        PopButton withIcon(QStringLiteral("Undo"), c.icon, c.compact);
        PopButton bare(QStringLiteral("Undo"), {}, c.compact);
        // The size hint also holds the room kept for the shadow, so those margins come off before
        // the height is compared with 56 (24 + 2 × 16) or 44 (20 + 2 × 12).
        const QMargins room = PopButton::shadowRoom(c.compact);
        EXPECT_EQ(withIcon.sizeHint().height() - room.top() - room.bottom(), c.height);
        // Without an icon the start side is as wide as padEnd. The label and the end padding
        // cancel out in the difference below, which leaves only what the icon changes on the start
        // side.
        const PopButton::Metrics m = PopButton::metrics(c.compact);
        if (!c.icon.isEmpty()) {
            // The icon and its gap replace part of the start padding.
            EXPECT_EQ(withIcon.sizeHint().width() - bare.sizeHint().width(),
                      m.padStartIcon + m.iconSize + m.iconGap - m.padEnd);
        }
    }
}

TEST_F(PopButtonTest, EnabledShowsTheGradientAndAShadowAndTakesTaps)
{
    auto* button = new PopButton(QStringLiteral("Undo"), {}, true);
    Backdrop host(button);
    const QImage image = snapshot(&host);
    const ColorScheme scheme = ThemeController::current().scheme;
    // pillRect is in the button's own coordinates while the image shows the host, so the rectangle
    // is shifted by the button's position.
    const QRect pill = button->pillRect().toRect().translated(button->pos());

    // A horizontal gradient: sampled above the label, at a quarter and three quarters across.
    for (const double at : {0.25, 0.75}) {
        SCOPED_TRACE(at);
        const int x = pill.left() + int(pill.width() * at);
        // Six pixels down stays clear of the label, which begins after 12 pixels of padding in the
        // compact form.
        const QColor seen = image.pixelColor(x, pill.top() + 6);
        // The added 0.5 takes the gradient at the pixel's centre: in a pill 100 wide, the sample
        // at a quarter is 25 pixels in and gives 25.5 / 100 = 0.255.
        const QColor expected = NorvoTint::lerp(scheme.primary, scheme.tertiary, (x - pill.left() + 0.5) / pill.width());
        EXPECT_TRUE(near(seen, expected, 4)) << describe(seen).toStdString() << " vs " << describe(expected).toStdString();
    }

    // QRect::bottom() is the last row inside the pill, so this is the second row below it. The
    // limit of 6 applies to the sum of three channels, about 2 steps in each.
    const QColor belowPill = image.pixelColor(pill.center().x(), pill.bottom() + 2);
    EXPECT_LT(test::lightness(belowPill), test::lightness(scheme.surface) - 6)
        << "no shadow under an enabled button: " << describe(belowPill).toStdString();

    QSignalSpy clicked(button, &PopButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(PopButtonTest, DisabledLiesFlatInGreyAndIgnoresTaps)
{
    auto* button = new PopButton(QStringLiteral("Undo"), QStringLiteral("undo"), true);
    button->setEnabled(false);
    Backdrop host(button);
    const QImage image = snapshot(&host);
    const ColorScheme scheme = ThemeController::current().scheme;
    const QRect pill = button->pillRect().toRect().translated(button->pos());

    QColor grey = scheme.onSurface;
    grey.setAlphaF(0.12f);
    // Half the height in from the left lies past a fully rounded end, 22 pixels for a pill 44
    // high, and three pixels down is still above the icon and label.
    const QColor inside = image.pixelColor(pill.left() + pill.height() / 2, pill.top() + 3);
    EXPECT_TRUE(near(inside, over(grey, scheme.surface))) << describe(inside).toStdString();
    // Several distances are sampled, so a shadow that is offset or blurred away from the edge is
    // noticed too.
    for (int dy : {1, 2, 4, 6}) {
        SCOPED_TRACE(dy);
        const QColor below = image.pixelColor(pill.center().x(), pill.bottom() + dy);
        EXPECT_TRUE(near(below, scheme.surface)) << "shadow under a disabled button: " << describe(below).toStdString();
    }
    EXPECT_EQ(button->elevation(), 0);

    QSignalSpy clicked(button, &PopButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(clicked.count(), 0);

    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->role(), QAccessible::Button);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Undo"));
    EXPECT_TRUE(node->state().disabled);
}

} // namespace
} // namespace norvo
