/*
 * Covers the bottom bar with three tabs: how they divide the width, who changes the selection,
 * when labels give way to icons, and how a long label is cut. The fixture turns motion off before
 * each test, so that checks made right after a change see the final state. A tap only emits a
 * request; the tests then act as the owner and call setSelected themselves.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "norvo_ui/bars/norvo_bar_tab.h"
#include "norvo_ui/bars/norvo_bottom_bar.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/controls/text_size.h"

namespace norvo {
namespace {

std::vector<NorvoBarItem> homeTabs()
{
    return {{QStringLiteral("folder"), QStringLiteral("Files")},
            {QStringLiteral("photo_library"), QStringLiteral("Photo Filer")},
            {QStringLiteral("delete"), QStringLiteral("Trash")}};
}

class NorvoBottomBarTest : public ::testing::Test
{
protected:
    void SetUp() override { NorvoMotion::setEnabledForTesting(false); }
    void TearDown() override
    {
        // Both setters are static, so their values outlast a test. Without this reset the scale of
        // 1.6 from the last text scale case would carry over into the next test.
        NorvoMotion::setEnabledForTesting(true);
        TextSize::setPlatformScaleForTesting(0);
    }
};

TEST_F(NorvoBottomBarTest, TabsShareTheWidthAndTellWhichIsSelected)
{
    NorvoBottomBar bar(homeTabs(), 1);
    bar.resize(600, bar.sizeHint().height());
    bar.show();

    ASSERT_EQ(bar.count(), 3);
    EXPECT_GE(bar.height(), 66);
    const QStringList expected = {QStringLiteral("Files"), QStringLiteral("Photo Filer"),
                                  QStringLiteral("Trash")};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bar.tab(i)->accessibleName(), expected[i]);
        EXPECT_EQ(bar.tab(i)->isChecked(), i == 1);
        // The width is divided evenly: 600 / 3 = 200 for each tab, whatever the length of its
        // label.
        EXPECT_EQ(bar.tab(i)->width(), 200);
        EXPECT_TRUE(bar.tab(i)->showsLabel());
    }
}

TEST_F(NorvoBottomBarTest, TappingATabAsksForItAndTheOwnerSelectsIt)
{
    NorvoBottomBar bar(homeTabs(), 0);
    bar.resize(600, bar.sizeHint().height());
    bar.show();
    QSignalSpy asked(&bar, &NorvoBottomBar::requestSelect);

    QTest::mouseClick(bar.tab(2), Qt::LeftButton);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.first().first().toInt(), 2);
    // The click has only asked. Tab 0 stays checked until the owner answers with setSelected.
    EXPECT_TRUE(bar.tab(0)->isChecked());
    EXPECT_FALSE(bar.tab(2)->isChecked());

    bar.setSelected(2);
    EXPECT_FALSE(bar.tab(0)->isChecked());
    EXPECT_TRUE(bar.tab(2)->isChecked());
}

TEST_F(NorvoBottomBarTest, AboveTextScaleOnePointFiveTabsShowIconsWithLabelsAsTooltips)
{
    struct Case
    {
        double scale;
        bool labels;
    };
    // 1.5 is the last scale that still shows labels, and 1.6 lies just past it. The scale is set
    // before each bar is built.
    for (const Case c : {Case{1.0, true}, Case{1.5, true}, Case{1.6, false}}) {
        SCOPED_TRACE(c.scale);
        TextSize::setPlatformScaleForTesting(c.scale);
        NorvoBottomBar bar(homeTabs(), 0);
        bar.show();
        EXPECT_EQ(bar.tab(1)->showsLabel(), c.labels);
        // The tooltip stands in for a hidden label, so it stays empty while the label can be read.
        EXPECT_EQ(bar.tab(1)->toolTip(), c.labels ? QString() : QStringLiteral("Photo Filer"));
        EXPECT_EQ(bar.tab(1)->accessibleName(), QStringLiteral("Photo Filer"));
    }
}

TEST_F(NorvoBottomBarTest, LongLabelTakesAtMostTwoLinesCutWithAnEllipsis)
{
    NorvoBarTab tab(QStringLiteral("folder"),
                    QStringLiteral("A label far too long for one narrow tab of the bar"));
    const QStringList lines = tab.labelLines(80);
    ASSERT_EQ(lines.size(), 2);
    // U+2026 is the single ellipsis character, so three separate dots would fail here.
    EXPECT_TRUE(lines.last().endsWith(QChar(0x2026)));
    // A label that fits comes back as one line, unchanged.
    EXPECT_EQ(NorvoBarTab(QStringLiteral("folder"), QStringLiteral("Trash")).labelLines(80),
              QStringList{QStringLiteral("Trash")});
}

} // namespace
} // namespace norvo
