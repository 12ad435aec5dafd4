/*
 * Runs HintsFinder against real widgets in a real window, so that visibility, stacking and
 * geometry come from Qt and not from stubs. Each fixture test puts tool buttons with tooltips on
 * the navigator's page, lets pending events run, then compares what find() returns with the
 * messages expected. Tests that loop over cases share one window, so each case deletes its widgets
 * before the next begins; a leftover button would show up in the next result. The last test needs
 * no widgets, as it sorts hints made by hand.
 */
#include <memory>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "norvo_ui/hints/hints_finder.h"
#include "norvo_ui/navigation/navigator.h"

namespace norvo {
namespace {

// Keeps the order of the hints and any repeats, so a comparison with a whole list checks sequence
// and count as well as text.
QStringList messages(const std::vector<Hint>& hints)
{
    QStringList result;
    for (const Hint& h : hints)
        result << h.message;
    return result;
}

// The geometry is in the parent's coordinates. The explicit show() matters: a child made after its
// parent is already on screen stays hidden until it is shown, and would then be left out for the
// wrong reason. The parent owns the button.
QToolButton* button(QWidget* parent, const QString& tip, QRect geometry)
{
    auto* b = new QToolButton(parent);
    b->setToolTip(tip);
    b->setGeometry(geometry);
    b->show();
    return b;
}

/** A window holding a navigator whose first page the test fills with controls. */
class HintsFinderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        auto* layout = new QVBoxLayout(window.get());
        // The navigator sits 40 down the window: hints come in window coordinates.
        layout->setContentsMargins(0, 40, 0, 0);
        navigator = new Navigator(window.get());
        layout->addWidget(navigator);
        page = newPage();
        window->show();
        QApplication::processEvents();
    }

    // The builder writes to a local through a reference, so this relies on pushPage running it
    // before it returns. Returning the page from both places gives the test a pointer to the very
    // widget the navigator received.
    QWidget* newPage()
    {
        QWidget* made = nullptr;
        navigator->pushPage([&made] { return made = new QWidget; });
        return made;
    }

    // Reads the page member at each call, so a test that assigns a newer page to it searches that
    // one from then on.
    std::vector<Hint> find() { return HintsFinder::find(page); }

    // Owns the widget tree: the navigator is its child and goes with it, which is why the plain
    // pointers below are not deleted.
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
    QWidget* page = nullptr;
};

TEST_F(HintsFinderTest, GivesTheTrimmedTooltipAndTheControlsRectangleInTheWindow)
{
    button(page, QStringLiteral("  Open the folder \n"), QRect(10, 20, 40, 30));
    const auto hints = find();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints[0].message, QStringLiteral("Open the folder"));
    // The button is at y = 20 in its page and the page starts 40 down the window, so y becomes 60;
    // x and the size stay as they were.
    EXPECT_EQ(hints[0].rect, QRect(10, 60, 40, 30));
}

// Each case hides one button in a different way, next to a second button that stays in view.
// Expecting exactly "Seen" proves both halves: the hidden one is gone, and the finder did not
// simply return nothing.
TEST_F(HintsFinderTest, LeavesOutWhatTheUserCannotSee)
{
    struct Case
    {
        const char* name;
        // Acts on the button or on the box that holds it.
        std::function<void(QWidget* box, QToolButton* b)> hide;
    };
    const auto fadeOut = [](QWidget* w) {
        // The effect needs no clean-up, because setGraphicsEffect gives it to the widget. A faded
        // widget still counts as visible to Qt, so isVisible() alone would not catch this case.
        auto* fade = new QGraphicsOpacityEffect(w);
        fade->setOpacity(0.0);
        w->setGraphicsEffect(fade);
    };
    const Case cases[] = {
        {"hidden", [](QWidget*, QToolButton* b) { b->hide(); }},
        {"inside a hidden holder", [](QWidget* box, QToolButton*) { box->hide(); }},
        {"faded out completely", [&](QWidget*, QToolButton* b) { fadeOut(b); }},
        {"inside a holder faded out completely", [&](QWidget* box, QToolButton*) { fadeOut(box); }},
        {"moved out of the window", [](QWidget* box, QToolButton*) { box->move(900, 20); }},
        {"a tooltip of spaces only",
         [](QWidget*, QToolButton* b) { b->setToolTip(QStringLiteral("   ")); }},
        {"one pixel wide", [](QWidget*, QToolButton* b) { b->resize(1, 30); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* seen = button(page, QStringLiteral("Seen"), QRect(300, 100, 40, 30));
        auto* box = new QWidget(page);
        box->setGeometry(100, 100, 60, 40);
        box->show();
        // The button is made inside the box and then hidden, so a case can act on either; x = 900
        // for the box, for instance, takes both past the 800-wide window.
        c.hide(box, button(box, QStringLiteral("Hidden"), QRect(0, 0, 40, 30)));
        QApplication::processEvents();
        EXPECT_EQ(messages(find()), QStringList{QStringLiteral("Seen")});
        // Takes the button inside along with it.
        delete box;
        delete seen;
    }
}

// With nine sample points, a third is three. A cover from x = 140 hides the column at 150 and
// leaves 6 of 9, which is still enough; one from x = 120 also hides the column at 130 and leaves
// 3, which is not.
TEST_F(HintsFinderTest, KeepsAControlOnlyWhenAtMostAThirdOfItIsCovered)
{
    struct Case
    {
        const char* name;
        QRect cover; // over a button at (100, 100, 60, 60)
        bool kept;
    };
    // The samples sit at 10, 30 and 50 across and down the button.
    const Case cases[] = {
        {"uncovered", {0, 0, 0, 0}, true},
        {"right column covered: 6 of 9 reach it", {140, 90, 40, 80}, true},
        {"two columns covered", {120, 90, 60, 80}, false},
        {"bottom row covered", {90, 140, 80, 30}, true},
        {"covered whole", {90, 90, 80, 80}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* target = button(page, QStringLiteral("Target"), QRect(100, 100, 60, 60));
        auto* cover = new QWidget(page);
        cover->setGeometry(c.cover);
        cover->show();
        // Puts the cover above the target in the stacking order explicitly, instead of leaning on
        // it having been made later.
        cover->raise();
        QApplication::processEvents();
        EXPECT_EQ(messages(find()).contains(QStringLiteral("Target")), c.kept);
        delete cover;
        delete target;
    }
}

// The label fills the whole button, so it is the topmost widget at every point of it. Were it
// treated as a cover, the button would be dropped; being a descendant, it must not count against
// it.
TEST_F(HintsFinderTest, ControlsInsideAControlCountAsTheControl)
{
    auto* b = button(page, QStringLiteral("With a label"), QRect(100, 100, 120, 40));
    auto* label = new QLabel(QStringLiteral("Label"), b);
    label->setGeometry(0, 0, 120, 40);
    label->show();
    QApplication::processEvents();
    EXPECT_EQ(messages(find()), QStringList{QStringLiteral("With a label")});
}

TEST_F(HintsFinderTest, LeavesOutThePagesBelowTheTopPage)
{
    button(page, QStringLiteral("On the first page"), QRect(10, 10, 40, 40));
    QWidget* first = page;
    // From here find() looks at the second page, while the first stays reachable through its own
    // pointer for the last check.
    page = newPage();
    button(page, QStringLiteral("On the second page"), QRect(100, 10, 40, 40));
    QApplication::processEvents();
    EXPECT_EQ(messages(find()), QStringList{QStringLiteral("On the second page")});
    EXPECT_EQ(messages(HintsFinder::find(first)), QStringList());
}

// Two controls with the same text merge when their centres are close. The limit lies between 3 and
// 4 pixels: centres at 50 and 47 give one hint, 50 and 46 give two.
TEST_F(HintsFinderTest, OneControlSeenTwiceGivesOneHint)
{
    struct Case
    {
        int innerWidth; // the inner control shares the outer one's left edge
        QStringList found;
    };
    // Outer 100 wide: a 94-wide inner centre is 3 away, a 92-wide one 4 away.
    const Case cases[] = {
        {94, {QStringLiteral("Same")}},
        {92, {QStringLiteral("Same"), QStringLiteral("Same")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.innerWidth);
        auto* outer = button(page, QStringLiteral("Same"), QRect(100, 100, 100, 40));
        button(outer, QStringLiteral("Same"), QRect(0, 0, c.innerWidth, 40));
        QApplication::processEvents();
        EXPECT_EQ(messages(find()), c.found);
        delete outer;
    }
}

// Buttons whose tops differ by up to 8 share a row and are read by x. With the right one at 192
// against 200, the left still comes first; at 191 it forms a row of its own above and is read
// before it.
TEST_F(HintsFinderTest, ReadsInRowsTopToBottomThenLeftToRight)
{
    struct Case
    {
        int rightIsHigherBy;
        QStringList order;
    };
    const Case cases[] = {
        {0, {QStringLiteral("Left"), QStringLiteral("Right")}},
        {8, {QStringLiteral("Left"), QStringLiteral("Right")}},
        {9, {QStringLiteral("Right"), QStringLiteral("Left")}},
        {-9, {QStringLiteral("Left"), QStringLiteral("Right")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rightIsHigherBy);
        // Made right first, so the order found is the sorting's doing.
        auto* right =
            button(page, QStringLiteral("Right"), QRect(300, 200 - c.rightIsHigherBy, 40, 40));
        auto* left = button(page, QStringLiteral("Left"), QRect(100, 200, 40, 40));
        QApplication::processEvents();
        EXPECT_EQ(messages(find()), c.order);
        delete right;
        delete left;
    }
}

// Tops of 100 and 108 make one row, so a and b are ordered by x although b comes earlier in the
// input. The tops 0 and 200 put d and c in rows before and after it.
TEST(HintsFinderOrder, ARowIsEightPixelsTallWhateverTheListOrder)
{
    const Hint a{QStringLiteral("a"), QRect(0, 100, 10, 10)};
    const Hint b{QStringLiteral("b"), QRect(50, 108, 10, 10)};
    const Hint c{QStringLiteral("c"), QRect(20, 200, 10, 10)};
    const Hint d{QStringLiteral("d"), QRect(0, 0, 10, 10)};
    EXPECT_EQ(messages(HintsFinder::inReadingOrder({c, b, a, d})),
              (QStringList{QStringLiteral("d"), QStringLiteral("a"), QStringLiteral("b"),
                           QStringLiteral("c")}));
}

} // namespace
} // namespace norvo
