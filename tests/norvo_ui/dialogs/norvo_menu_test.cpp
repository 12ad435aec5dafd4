#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "norvo_ui/dialogs/norvo_menu.h"

namespace norvo::test {
namespace {

class NorvoMenuTest : public DialogFixture
{
protected:
    std::vector<NorvoMenuRow> rows() const
    {
        const QColor primary = ThemeController::current().scheme.primary;
        return {norvoIconMenuItem(0, QStringLiteral("help"), QStringLiteral("Show hints"), primary),
                norvoIconMenuItem(1, QStringLiteral("sort"), QStringLiteral("Sort by name"), primary),
                norvoMenuRow(2, nullptr, QStringLiteral("Plain row"))};
    }

    QRect globalAnchor(const QRect& local) const
    {
        return QRect(navigator->mapToGlobal(local.topLeft()), local.size());
    }

    QRect menuGeometry() const { return overlay()->panel()->geometry(); }
};

TEST_F(NorvoMenuTest, ClickingARowGivesItsValueAndClosesTheMenu)
{
    auto chosen = start(norvoMenu(page, globalAnchor(QRect(20, 20, 40, 40)), rows()));
    ASSERT_NE(waitForOverlay(), nullptr);
    EXPECT_EQ(navigator->top()->kind(), Route::Kind::popupMenu);
    QAbstractButton* row = button(QStringLiteral("Sort by name"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->height(), 56);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return chosen->done; }));
    EXPECT_EQ(chosen->value->toInt(), 1);
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(NorvoMenuTest, KeyboardMovesThroughRowsAndEnterChooses)
{
    auto chosen = start(norvoMenu(page, globalAnchor(QRect(20, 20, 40, 40)), rows()));
    ModalOverlay* menu = waitForOverlay();
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), button(QStringLiteral("Sort by name")));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return chosen->done; }));
    EXPECT_EQ(chosen->value->toInt(), 1);
}

TEST_F(NorvoMenuTest, EveryDismissalGivesNothing)
{
    const std::function<void()> dismissals[] = {
        [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); },
        [this] { clickBarrier(); },
        [this] { QTest::mouseClick(overlay(), Qt::BackButton, {}, QPoint(400, 500)); },
    };
    int i = 0;
    for (const auto& dismiss : dismissals) {
        SCOPED_TRACE(i++);
        auto chosen = start(norvoMenu(page, globalAnchor(QRect(20, 20, 40, 40)), rows()));
        ASSERT_NE(waitForOverlay(), nullptr);
        dismiss();
        ASSERT_TRUE(waitUntil([&] { return chosen->done; }));
        EXPECT_FALSE(chosen->value->isValid());
        EXPECT_EQ(navigator->routes().size(), 1u);
    }
}

TEST_F(NorvoMenuTest, WithoutATopLevelPageStackNothingShowsAndNothingComes)
{
    QWidget loose;
    loose.resize(200, 200);
    loose.show();
    const QVariant value = runSync(norvoMenu(&loose, QRect(0, 0, 10, 10), rows()));
    EXPECT_FALSE(value.isValid());
    EXPECT_EQ(navigator->routes().size(), 1u);
    EXPECT_TRUE(loose.findChildren<ModalOverlay*>().isEmpty());
}

TEST_F(NorvoMenuTest, OpensBelowTheAnchorAndStaysInsideTheWindow)
{
    struct Case
    {
        const char* name;
        QRect anchor;
        std::function<void(const QRect& menu, const QRect& anchor)> check;
    };
    const QRect area = navigator->rect().adjusted(8, 8, -8, -8);
    const Case cases[] = {
        {"left half: starts at the anchor's right edge", QRect(20, 20, 40, 40),
         [](const QRect& m, const QRect& a) {
             EXPECT_EQ(m.left(), a.right() + 1);
             EXPECT_EQ(m.top(), a.bottom() + 1);
         }},
        {"right half: ends at the anchor's right edge", QRect(600, 20, 40, 40),
         [](const QRect& m, const QRect& a) {
             EXPECT_EQ(m.right(), a.right());
             EXPECT_EQ(m.top(), a.bottom() + 1);
         }},
        {"corner: pushed back inside", QRect(760, 560, 40, 40),
         [area](const QRect& m, const QRect&) { EXPECT_TRUE(area.contains(m)) << m.x() << "," << m.y(); }},
        {"off the left edge: pushed back inside", QRect(-100, 300, 40, 40),
         [area](const QRect& m, const QRect&) { EXPECT_TRUE(area.contains(m)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto chosen = start(norvoMenu(page, globalAnchor(c.anchor), rows()));
        ASSERT_NE(waitForOverlay(), nullptr);
        const QRect menu = menuGeometry();
        EXPECT_GE(menu.width(), 112);
        EXPECT_LE(menu.width(), 280);
        EXPECT_EQ(menu.height(), 3 * 56 + 16);
        c.check(menu, c.anchor);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return chosen->done; }));
    }
}

TEST_F(NorvoMenuTest, AMenuTallerThanTheWindowScrollsInsideIt)
{
    std::vector<NorvoMenuRow> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(norvoMenuRow(i, nullptr, QStringLiteral("Row %1").arg(i)));
    auto chosen = start(norvoMenu(page, globalAnchor(QRect(20, 20, 40, 40)), many));
    ASSERT_NE(waitForOverlay(), nullptr);
    const QRect menu = menuGeometry();
    EXPECT_TRUE(navigator->rect().adjusted(8, 8, -8, -8).contains(menu));
    auto* scroll = qobject_cast<QScrollArea*>(overlay()->panel());
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    QAbstractButton* last = button(QStringLiteral("Row 29"));
    ASSERT_NE(last, nullptr);
    scroll->ensureWidgetVisible(last);
    QTest::mouseClick(last, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return chosen->done; }));
    EXPECT_EQ(chosen->value->toInt(), 29);
}

} // namespace
} // namespace norvo::test
