/*
 * Checks a group of small controls: the signals they emit for mouse input, what they tell
 * accessibility, the colours they paint, the sizes they ask for and how their animations follow
 * visibility. Painting tests render a control on a Backdrop and compare sampled pixels with theme
 * or tint colours. The pulse is driven step by step through a test clock, while the busy dot is
 * watched until its picture changes.
 */
#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "controls_support.h"
#include "norvo_ui/controls/elided_label.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/controls/norvo_filter_chip.h"
#include "norvo_ui/controls/norvo_icon_circle.h"
#include "norvo_ui/controls/norvo_pane_divider.h"
#include "norvo_ui/controls/norvo_pulse.h"
#include "norvo_ui/controls/norvo_toggle_chip.h"
#include "norvo_ui/controls/norvo_tool_button.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "norvo_ui/theme/theme_controller.h"
#include "support/animation_clock.h"
#include "support/run_sync.h"

namespace norvo {
namespace {

using test::Backdrop;
using test::describe;
using test::near;
using test::over;
using test::snapshot;

class SmallControlsTest : public test::StillControlsTest
{
};

TEST_F(SmallControlsTest, DividerReportsDragDeltasAndIsHeldFromPressToRelease)
{
    auto* divider = new NorvoPaneDivider;
    divider->setFixedHeight(300);
    Backdrop host(divider);
    QImage image = snapshot(&host);
    const ColorScheme scheme = ThemeController::current().scheme;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(divider);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Drag to resize the panes"));
    EXPECT_EQ(divider->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(divider->width(), 16);

    // The grip's rectangle is moved from the divider's coordinates into those of the host, which
    // is what the image shows.
    const QRect grip = divider->gripRect().toRect().translated(divider->pos());
    EXPECT_EQ(grip.height(), 120);
    // A quarter of the way down, 30 pixels for a grip 120 high. The same point is sampled again
    // during the press, so a change of colour there comes from the held state.
    const QPoint fillAt(grip.center().x(), grip.top() + grip.height() / 4);
    EXPECT_TRUE(near(image.pixelColor(fillAt), scheme.surfaceContainerHighest)) << describe(image.pixelColor(fillAt)).toStdString();

    QSignalSpy dragged(divider, &NorvoPaneDivider::dragged);
    QSignalSpy ended(divider, &NorvoPaneDivider::dragEnded);
    QSignalSpy held(divider, &NorvoPaneDivider::heldChanged);
    const QPoint start(8, 150);
    QTest::mousePress(divider, Qt::LeftButton, {}, start);
    EXPECT_TRUE(divider->isHeld());
    image = snapshot(&host);
    EXPECT_TRUE(near(image.pixelColor(fillAt), scheme.primary)) << describe(image.pixelColor(fillAt)).toStdString();

    for (const int x : {13, 25, 19}) {
        // A move event has no button of its own, hence NoButton. The left button goes into the set
        // of buttons held down, which is what marks the move as part of a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 150), divider->mapToGlobal(QPointF(x, 150)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(divider, &move);
    }
    ASSERT_EQ(dragged.count(), 3);
    // Each delta is measured from the previous position, not from the press: 13 - 8 = 5, 25 - 13 =
    // 12 and 19 - 25 = -6. Together they make 11, the whole way from 8 to 19.
    EXPECT_DOUBLE_EQ(dragged.at(0).at(0).toReal(), 5);
    EXPECT_DOUBLE_EQ(dragged.at(1).at(0).toReal(), 12);
    EXPECT_DOUBLE_EQ(dragged.at(2).at(0).toReal(), -6);
    EXPECT_TRUE(divider->isHeld());
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(19, 150));
    EXPECT_FALSE(divider->isHeld());
    EXPECT_EQ(ended.count(), 1);
    // One change to held on the press and one back on the release; the moves in between add none.
    ASSERT_EQ(held.count(), 2);
    EXPECT_EQ(held.at(1).at(0).toBool(), false);

    // A tap without a drag holds and releases, but ends no drag.
    QTest::mouseClick(divider, Qt::LeftButton, {}, start);
    EXPECT_FALSE(divider->isHeld());
    // The click adds its own press and release to the two earlier changes, while the count of
    // ended drags stays at one.
    EXPECT_EQ(held.count(), 4);
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(SmallControlsTest, ToggleChipSaysWhatATapWillDoAndAsksTheOwner)
{
    NorvoToggleChip chip(QStringLiteral("Left Pane"), QStringLiteral("vertical_split"), true);
    EXPECT_EQ(chip.toolTip(), QStringLiteral("Hide left pane"));
    QSignalSpy requested(&chip, &NorvoToggleChip::toggleRequested);
    QTest::mouseClick(&chip, Qt::LeftButton, {}, chip.rect().center());
    ASSERT_EQ(requested.count(), 1);
    // The signal carries the state being asked for, so a chip that is on sends false.
    EXPECT_EQ(requested.at(0).at(0).toBool(), false);
    EXPECT_TRUE(chip.isOn()) << "the chip flipped itself instead of waiting for its owner";

    // The test now plays the owner and grants the request. Only this call changes the chip, and
    // the tooltip turns from hiding to showing.
    chip.setOn(false);
    EXPECT_EQ(chip.toolTip(), QStringLiteral("Show left pane"));
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&chip);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Left Pane"));
    EXPECT_TRUE(node->state().checkable);
    EXPECT_FALSE(node->state().checked);
}

TEST_F(SmallControlsTest, FilterChipIsTitledSortBy)
{
    NorvoFilterChip chip(QStringLiteral("sort"), QStringLiteral("Name"));
    EXPECT_EQ(chip.toolTip(), QStringLiteral("Sort by"));
    QSignalSpy clicked(&chip, &NorvoFilterChip::clicked);
    QTest::mouseClick(&chip, Qt::LeftButton, {}, chip.rect().center());
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(chip.sizeHint().height(), 16 + 18);
}

TEST_F(SmallControlsTest, ToolButtonDimsAndReportsItsStateWhenDisabled)
{
    struct Case
    {
        bool enabled;
        QString tooltip;
    };
    const ColorScheme scheme = ThemeController::current().scheme;
    // An enabled button with a tooltip and a disabled one without; both must keep the accessible
    // name, so it cannot depend on the tooltip.
    for (const Case& c : {Case{true, QStringLiteral("Make a new folder")}, Case{false, {}}}) {
        SCOPED_TRACE(c.enabled);
        auto* button = new NorvoToolButton(QStringLiteral("delete"), QStringLiteral("Delete"), c.tooltip);
        button->setEnabled(c.enabled);
        Backdrop host(button);
        const QImage image = snapshot(&host);
        EXPECT_GE(button->width(), 56);
        EXPECT_EQ(button->toolTip(), c.tooltip);

        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(button);
        EXPECT_EQ(node->role(), QAccessible::Button);
        EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Delete"));
        EXPECT_EQ(node->state().disabled, !c.enabled);

        // The darkest pixel of the symbol is its ink at full coverage.
        const QRect symbol(button->x() + (button->width() - 24) / 2, button->y() + 4, 24, 24);
        // The search starts from the surface colour and keeps only darker pixels, so it relies on
        // a theme whose ink is darker than its surface. If no symbol is painted, the surface
        // colour remains and the comparison fails.
        QColor darkest = scheme.surface;
        for (int y = symbol.top(); y <= symbol.bottom(); ++y)
            for (int x = symbol.left(); x <= symbol.right(); ++x)
                if (test::lightness(image.pixelColor(x, y)) < test::lightness(darkest))
                    darkest = image.pixelColor(x, y);
        QColor dim = scheme.onSurface;
        dim.setAlphaF(0.38f);
        // The disabled ink is translucent, so what reaches the image is onSurface at 38 percent
        // blended with the surface behind it.
        const QColor expected = c.enabled ? scheme.onSurfaceVariant : over(dim, scheme.surface);
        EXPECT_TRUE(near(darkest, expected, 6)) << describe(darkest).toStdString();

        QSignalSpy clicked(button, &NorvoToolButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        EXPECT_EQ(clicked.count(), c.enabled ? 1 : 0);
    }
}

TEST_F(SmallControlsTest, IconCircleUsesTheTintRules)
{
    const QColor green(0xFF4CAF50);
    auto* circle = new NorvoIconCircle(QStringLiteral("image"), green, 40);
    Backdrop host(circle);
    const QImage image = snapshot(&host);
    const Theme theme = ThemeController::current();
    // A point on the middle row of the 40-pixel circle, far enough in from the left to miss the
    // ring.
    const QColor fill = image.pixelColor(circle->x() + 7, circle->y() + 20);
    EXPECT_TRUE(near(fill, NorvoTint::fillOn(theme, green))) << describe(fill).toStdString();
    QColor ring = NorvoTint::inkOn(theme, green);
    ring.setAlphaF(0.7f);
    // The top row of a round edge is only partly covered because of anti-aliasing, so the ring is
    // compared with a tolerance of 40 rather than the default 3.
    const QColor edge = image.pixelColor(circle->x() + 20, circle->y() + 0);
    EXPECT_TRUE(near(edge, over(ring, theme.scheme.surface), 40)) << describe(edge).toStdString();
}

TEST_F(SmallControlsTest, PulseBreathesWhileShownAndRestsWhenHidden)
{
    // The clock is made before the pulse so that it is in place when the animation starts, and
    // being destroyed in reverse order it also outlives the pulse.
    test::AnimationClock clock;
    NorvoPulse pulse(new QLabel(QStringLiteral("Sure?")), 200);
    pulse.show();
    ASSERT_TRUE(pulse.isRunning());
    // The clock is moved only once it is running, so that the first steps are not lost before the
    // animation listens to it.
    ASSERT_TRUE(test::waitUntil([&] { return clock.isRunning(); }));
    // One breath, 10 ms at a time: it fades to its faintest and comes back whole.
    qreal lowest = 1.0;
    // Twenty steps of 10 ms make up the 200 ms given to the pulse, one full breath.
    for (int step = 0; step < 20; ++step) {
        clock.moveOn(std::chrono::milliseconds(10));
        lowest = std::min(lowest, pulse.opacity());
    }
    // Steps of 10 ms may pass over the exact low point, so the faintest value seen only has to
    // fall below 0.45. It may not go under 0.35, with 1e-6 allowed for rounding.
    EXPECT_LT(lowest, 0.45);
    EXPECT_GE(lowest, 0.35 - 1e-6);
    EXPECT_GT(pulse.opacity(), 0.9);
    pulse.hide();
    EXPECT_FALSE(pulse.isRunning());
    // Hiding has to restore full opacity as well as stop the animation, or the content would come
    // back half faded.
    EXPECT_EQ(pulse.opacity(), 1.0);
}

TEST_F(SmallControlsTest, BusyDotSpinsOnlyWhileShown)
{
    NorvoBusyDot dot;
    EXPECT_EQ(dot.size(), QSize(18, 18));
    EXPECT_FALSE(dot.isSpinning());
    dot.show();
    EXPECT_TRUE(dot.isSpinning());
    const QImage first = dot.grab().toImage();
    QImage later = first;
    // isSpinning only reports a state. Two differing pictures show that the dot really turns, and
    // three seconds leave time for a slow machine.
    ASSERT_TRUE(test::waitUntil([&] {
        later = dot.grab().toImage();
        return later != first;
    }, std::chrono::seconds(3)));
    dot.hide();
    EXPECT_FALSE(dot.isSpinning());
}

TEST_F(SmallControlsTest, ElidedLabelAsksForTheWidthsItsOptionsSay)
{
    const QString text = QStringLiteral("Holiday photos from the mountains");
    // A plain QLabel with the same text supplies the expected widths and heights, so the numbers
    // follow whatever font is in use.
    const QLabel plain(text);
    const int ellipsis = plain.fontMetrics().horizontalAdvance(QStringLiteral("…"));
    struct Case
    {
        const char* name;
        bool ellipsisMinimum;
        bool zeroWidthHint;
        int minimumWidth;
        int hintWidth;
    };
    // The two options act separately: the first raises the minimum width from 0 to the width of
    // the ellipsis, the second drops the hint from the full text width to 0. Neither may change a
    // height.
    const Case cases[] = {
        {"plain: shrinks to nothing, asks for its whole text", false, false, 0,
         plain.sizeHint().width()},
        {"keeps room for the ellipsis", true, false, ellipsis, plain.sizeHint().width()},
        {"takes what the row leaves", false, true, 0, 0},
        {"both", true, true, ellipsis, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ElidedLabel label(text);
        label.setEllipsisMinimum(c.ellipsisMinimum);
        label.setZeroWidthHint(c.zeroWidthHint);
        EXPECT_EQ(label.minimumSizeHint(), QSize(c.minimumWidth, plain.minimumSizeHint().height()));
        EXPECT_EQ(label.sizeHint(), QSize(c.hintWidth, plain.sizeHint().height()));
    }
}

} // namespace
} // namespace norvo
