/*
 * Drives a real search field with simulated keys and clicks and follows its clear button and its
 * changed signal through one sequence: empty, typed, cleared, set by code. The steps build on each
 * other, because the signal spy counts from the start of the test.
 */
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "norvo_ui/bars/bar_search_field.h"

namespace norvo {
namespace {

TEST(BarSearchFieldTest, ClearButtonIsThereOnlyWhileThereIsTextAndEmptiesTheField)
{
    BarSearchField field(QStringLiteral("Search this folder"));
    field.resize(300, BarSearchField::kHeight);
    // A child of a hidden window reports isVisible() as false, so the visibility checks mean
    // something only after this call.
    field.show();
    QSignalSpy changed(&field, &BarSearchField::changed);

    EXPECT_EQ(field.height(), 40);
    EXPECT_EQ(field.lineEdit()->placeholderText(), QStringLiteral("Search this folder"));
    EXPECT_FALSE(field.clearButton()->isVisible());

    QTest::keyClicks(field.lineEdit(), QStringLiteral("ab"));
    // One signal per key. An assert, because last() must not be called on an empty list.
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.last().first().toString(), QStringLiteral("ab"));
    ASSERT_TRUE(field.clearButton()->isVisible());
    EXPECT_EQ(field.clearButton()->toolTip(), QStringLiteral("Clear search"));

    QTest::mouseClick(field.clearButton(), Qt::LeftButton);
    EXPECT_EQ(field.text(), QString());
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(changed.last().first().toString(), QString());
    EXPECT_FALSE(field.clearButton()->isVisible());

    // A page restoring its own text is not the user's change, but the field follows it.
    field.setText(QStringLiteral("kept"));
    EXPECT_EQ(changed.size(), 3);
    EXPECT_TRUE(field.clearButton()->isVisible());
}

} // namespace
} // namespace norvo
