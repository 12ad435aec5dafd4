/*
 * Tests the app bar as a live widget: which buttons are visible and in what order, what moves into
 * the More menu at a given width, and how the title and a middle widget take turns. Most tests
 * build a bar alone and show it; those that open the menu put it on a page inside a Navigator. The
 * hints handler and the navigation button factory are static and shared by all bars, so the
 * fixture clears them after each test.
 */
#include <memory>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "norvo_ui/bars/bar_search_field.h"
#include "norvo_ui/bars/hints_launcher.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/navigation/navigator.h"
#include "support/run_sync.h"

// Readable failures: gtest would print a QString as its UTF-16 bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace norvo {
namespace {

// What the user sees as the bar's buttons, left to right.
QStringList visibleButtonTips(const NorvoAppBar& bar)
{
    // findChildren() returns the buttons in object tree order, which need not be their order on
    // screen, so they are sorted by position.
    QList<QToolButton*> buttons;
    for (QToolButton* button : bar.findChildren<QToolButton*>()) {
        // Counts only what is really on screen, so the bar must have been shown before this is
        // called.
        if (button->isVisible())
            buttons << button;
    }
    // Buttons may sit in different containers, so their positions are compared in the bar's
    // coordinates.
    std::sort(buttons.begin(), buttons.end(), [&bar](QToolButton* a, QToolButton* b) {
        return a->mapTo(&bar, QPoint()).x() < b->mapTo(&bar, QPoint()).x();
    });
    QStringList tips;
    for (QToolButton* button : buttons)
        tips << button->toolTip();
    return tips;
}

class NorvoAppBarTest : public ::testing::Test
{
protected:
    // Runs after the locals of the test body are gone. A handler that captured them by reference
    // must not stay installed for the next test.
    void TearDown() override
    {
        HintsLauncher::setHandler({});
        NorvoAppBar::setNavButtonsFactory({});
    }

    // A window holding a page stack whose page wears `bar`, as in the app.
    std::unique_ptr<Navigator> pageWith(NorvoAppBar*& bar, const QString& title, int width)
    {
        auto navigator = std::make_unique<Navigator>();
        navigator->resize(width, 400);
        // The title is copied into the builder, while bar is a reference to the caller's pointer,
        // which is filled when the page is built. Callers use the pointer right after this
        // function returns.
        navigator->pushPage([&bar, title] {
            auto* page = new QWidget;
            auto* column = new QVBoxLayout(page);
            column->setContentsMargins(0, 0, 0, 0);
            bar = new NorvoAppBar(title, page);
            column->addWidget(bar);
            column->addStretch(1);
            return page;
        });
        navigator->show();
        // The bar lives on a page of this stack, so the caller has to hold on to the navigator for
        // as long as it uses the bar.
        return navigator;
    }
};

// Nothing is added to this bar: Show hints is there by itself, and being the only action it fits
// without a More button.
TEST_F(NorvoAppBarTest, PageWithoutActionsStillShowsShowHints)
{
    NorvoAppBar bar(QStringLiteral("Settings"));
    bar.resize(400, NorvoAppBar::kHeight);
    bar.show();

    EXPECT_EQ(bar.height(), 56);
    EXPECT_EQ(bar.barActionLabels(), QStringList{QStringLiteral("Show hints")});
    EXPECT_EQ(visibleButtonTips(bar), QStringList{QStringLiteral("Show hints")});
    EXPECT_EQ(bar.moreButton(), nullptr);
    EXPECT_TRUE(bar.menuLabels().isEmpty());
}

TEST_F(NorvoAppBarTest, TitleRowIsOneHeaderNodeLabelledWithTheTitleAfterTheNavigationButtons)
{
    // Installed before the bar is constructed, so that the bar can ask it for its buttons.
    NorvoAppBar::setNavButtonsFactory([] {
        auto* nav = new QToolButton;
        nav->setToolTip(QStringLiteral("Back"));
        return nav;
    });
    NorvoAppBar bar(QStringLiteral("Files"));
    bar.resize(600, NorvoAppBar::kHeight);
    bar.show();

    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->role(), QAccessible::Heading);
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Files"));
    EXPECT_EQ(visibleButtonTips(bar).first(), QStringLiteral("Back"));
    auto* title = bar.findChild<QLabel*>();
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->isVisible());
    EXPECT_EQ(title->text(), QStringLiteral("Files"));
    // right() is the last column inside the buttons, so the title may start at the very next pixel
    // but must not overlap.
    EXPECT_GT(title->x(), bar.navButtons()->geometry().right());
    // However squeezed, the title keeps room to show that it was cut.
    EXPECT_EQ(title->minimumSizeHint().width(),
              title->fontMetrics().horizontalAdvance(QStringLiteral("…")));
}

// The widget counterpart of the first BarFitTest case: 360 - 96 - 72 - 8 = 184 is available and
// five buttons need 240.
TEST_F(NorvoAppBarTest, NarrowBarWithSearchFieldAndFourIconsPutsShowHintsInMore)
{
    NorvoAppBar bar(QStringLiteral("Files"));
    auto* search = new BarSearchField(QStringLiteral("Search this folder"));
    bar.setMiddle(search);
    const QStringList icons = {QStringLiteral("Settings"), QStringLiteral("New folder"),
                               QStringLiteral("Sort by"), QStringLiteral("Refresh")};
    for (const QString& tip : icons)
        bar.addAction(NorvoAppBar::iconButton(QStringLiteral("settings"), tip));
    bar.resize(360, NorvoAppBar::kHeight);
    bar.show();

    EXPECT_EQ(bar.menuLabels(), QStringList{QStringLiteral("Show hints")});
    ASSERT_TRUE(bar.moreButton());
    EXPECT_EQ(bar.moreButton()->toolTip(), QStringLiteral("More"));
    EXPECT_EQ(visibleButtonTips(bar), icons + QStringList{QStringLiteral("More")});
    EXPECT_TRUE(search->isVisible());
    // The search field takes the title's place, so the label is hidden but still exists.
    EXPECT_FALSE(bar.findChild<QLabel*>()->isVisible());

    // Widening the same bar has to undo the move: the More button goes away and Show hints returns
    // to the end of the row.
    bar.resize(700, NorvoAppBar::kHeight);
    EXPECT_EQ(bar.moreButton(), nullptr);
    EXPECT_EQ(visibleButtonTips(bar), icons + QStringList{QStringLiteral("Show hints")});
}

TEST_F(NorvoAppBarTest, SearchFieldTakenOffAndPutBackKeepsItsTextAndTheTitleStandsInBetween)
{
    NorvoAppBar bar(QStringLiteral("Files"));
    bar.resize(600, NorvoAppBar::kHeight);
    bar.show();
    auto* search = new BarSearchField(QStringLiteral("Search this folder"));
    bar.setMiddle(search);
    search->setText(QStringLiteral("holiday"));
    auto* title = bar.findChild<QLabel*>();

    // Taking the field off must not delete it, because the test puts the same object back and
    // expects its text.
    bar.setMiddle(nullptr);
    EXPECT_FALSE(search->isVisible());
    EXPECT_TRUE(title->isVisible());

    bar.setMiddle(search);
    EXPECT_TRUE(search->isVisible());
    EXPECT_FALSE(title->isVisible());
    EXPECT_EQ(search->text(), QStringLiteral("holiday"));
    // Stretched over the free width, up to the actions.
    EXPECT_GT(search->width(), 300);
}

TEST_F(NorvoAppBarTest, BackgroundAndForegroundColourTheBarAndItsTitle)
{
    NorvoAppBar bar(QStringLiteral("Viewer"));
    bar.setBackground(QColor(Qt::black));
    bar.setForeground(QColor(Qt::white));
    bar.resize(400, NorvoAppBar::kHeight);
    bar.show();

    // Pixel (1, 1) is in the corner, away from the title and the buttons, so it shows the plain
    // background.
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black));
    EXPECT_EQ(bar.findChild<QLabel*>()->palette().color(QPalette::WindowText), QColor(Qt::white));
}

// Six icons of 48 need 288 pixels and the bar has 200, yet only Show hints gives way. The spacer
// is not a button and does not change the count.
TEST_F(NorvoAppBarTest, IconButtonsNeverMoveIntoMoreEvenWhenTheyOverflow)
{
    NorvoAppBar bar(QStringLiteral("Crop"));
    for (int i = 0; i < 6; ++i)
        bar.addAction(
            NorvoAppBar::iconButton(QStringLiteral("crop"), QStringLiteral("Crop %1").arg(i)));
    bar.addSpacer(12);
    bar.resize(200, NorvoAppBar::kHeight);
    bar.show();

    EXPECT_EQ(bar.menuLabels(), QStringList{QStringLiteral("Show hints")});
    EXPECT_EQ(visibleButtonTips(bar).size(), 7); // six icons and "More"
}

TEST_F(NorvoAppBarTest, ShowHintsOnTheBarAndInMoreOpensTheHintsOfThePage)
{
    QList<QWidget*> openedFor;
    // The handler records the widget it is given, which lets the test tell the wide bar's call
    // from the narrow one's.
    HintsLauncher::setHandler([&](QWidget* context) { openedFor << context; });

    NorvoAppBar* wide = nullptr;
    auto wideStack = pageWith(wide, QStringLiteral("Files"), 600);
    QToolButton* hints = nullptr;
    for (QToolButton* button : wide->findChildren<QToolButton*>()) {
        if (button->toolTip() == QLatin1String("Show hints"))
            hints = button;
    }
    ASSERT_TRUE(hints);
    QTest::mouseClick(hints, Qt::LeftButton);
    ASSERT_EQ(openedFor.size(), 1);
    EXPECT_EQ(openedFor.first(), wide);

    NorvoAppBar* narrow = nullptr;
    // 150 - 96 - 8 = 46 is less than the 48 that Show hints needs, so even this single action
    // moves into More.
    auto narrowStack = pageWith(narrow, QStringLiteral("Files"), 150);
    ASSERT_TRUE(narrow->moreButton());
    QTest::mouseClick(narrow->moreButton(), Qt::LeftButton);
    QAbstractButton* row = nullptr;
    // The menu opens only after further events, so the row is searched for again until it turns
    // up.
    ASSERT_TRUE(test::waitUntil([&] {
        for (QAbstractButton* b : narrowStack->findChildren<QAbstractButton*>()) {
            // Tool buttons are left out so that a button on the bar with the same name is not
            // taken for the menu row.
            if (b->accessibleName() == QLatin1String("Show hints") && b->isVisible() &&
                !qobject_cast<QToolButton*>(b))
                row = b;
        }
        return row != nullptr;
    }));
    QTest::mouseClick(row, Qt::LeftButton);
    // The row's operation may run after the click has returned, so the second call is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return openedFor.size() == 2; }));
    EXPECT_EQ(openedFor.last(), narrow);
}

TEST_F(NorvoAppBarTest, MovedBarActionRunsItsOwnOperationFromTheMenu)
{
    int sorted = 0;
    NorvoAppBar* bar = nullptr;
    auto stack = pageWith(bar, QStringLiteral("Photos"), 150);
    // Added after the page is already on screen, so the bar has to arrange itself again. Both
    // actions end up in the menu, with Show hints after the last bar action.
    bar->addBarAction({QStringLiteral("sort"), QStringLiteral("Sort by"), [&] { ++sorted; }});
    ASSERT_EQ(bar->menuLabels(),
              (QStringList{QStringLiteral("Sort by"), QStringLiteral("Show hints")}));

    QTest::mouseClick(bar->moreButton(), Qt::LeftButton);
    QAbstractButton* row = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
        for (QAbstractButton* b : stack->findChildren<QAbstractButton*>()) {
            if (b->accessibleName() == QLatin1String("Sort by") && b->isVisible())
                row = b;
        }
        return row != nullptr;
    }));
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_TRUE(test::waitUntil([&] { return sorted == 1; }));
}

// A Qt message handler is a plain function and cannot capture anything, so the list has to live
// outside the test.
QStringList s_logged;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Messages of other types are dropped while this handler is installed.
    if (type == QtWarningMsg)
        s_logged << message;
}

TEST(HintsLauncherTest, WithoutAnOverlayInstalledShowOnlyWritesADebugLine)
{
    HintsLauncher::setHandler({});
    QWidget page;
    // The list outlives a test run, so it is emptied before the call that is checked.
    s_logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarning);
    HintsLauncher::show(&page);
    // The previous handler returns before the check, so later messages take their usual way again.
    qInstallMessageHandler(previous);
    EXPECT_EQ(s_logged, QStringList{QStringLiteral("hints: no hints overlay installed")});
}

} // namespace
} // namespace norvo
