/*
 * Tests the text, crop, paint, tune and filter editors by working their buttons, sliders and
 * handles and comparing pictures of the stage. Most tests open the four-coloured photo, enter a
 * sub-editor by its button, make a change and leave with Apply or Cancel. The history of steps is
 * shared between the main view and the sub-editors, so the number of Undo clicks that leads back
 * to an earlier picture shows how many steps a change has made. Expected sizes and positions
 * follow from the photo's 800 × 600 pixels.
 */
#include <cmath>
#include <functional>

#include <QLineEdit>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "image_editor/ui/look_tile.h"
#include "image_editor/ui/photo_canvas.h"
#include "image_editor/ui/text_tool.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "support/run_sync.h"

namespace image_editor::test {
namespace {

using norvo::test::handlePosted;
using norvo::test::waitUntil;

class SubEditorsTest : public EditorFixture
{
public:
    // Drags the named slider's handle sideways by `dx` pixels, checking the
    // stage while it is still held.
    void dragSlider(const QString& name, int dx, const std::function<void()>& whileHeld = {})
    {
        QSlider* s = slider(name);
        // A failed ASSERT returns from this helper only, and the calling test goes on.
        ASSERT_NE(s, nullptr);
        // QSlider keeps the filling of its own style option protected, so the fields that place
        // the handle are copied here from its public values. The style can then tell where the
        // handle is drawn, whatever the theme.
        QStyleOptionSlider option;
        option.initFrom(s);
        option.orientation = s->orientation();
        option.minimum = s->minimum();
        option.maximum = s->maximum();
        option.sliderPosition = s->sliderPosition();
        option.sliderValue = s->value();
        const QRect handle =
            s->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, s);
        const QPoint from = handle.center();
        QTest::mousePress(s, Qt::LeftButton, {}, from);
        // Multiplying before dividing makes the sixth move land exactly on dx: for 70 the moves
        // are 11, 23, 35, 46, 58 and 70.
        for (int i = 1; i <= 6; ++i)
            QTest::mouseMove(s, from + QPoint(dx * i / 6, 0));
        // Runs after the last move and before the release, so it sees the preview and not yet the
        // finished step.
        if (whileHeld)
            whileHeld();
        QTest::mouseRelease(s, Qt::LeftButton, {}, from + QPoint(dx, 0));
    }

    // A stroke across the left half of the picture, at a third of its height.
    void drawStroke() { drag(viewAt({0.1, 0.33}), viewAt({0.45, 0.33}), 12); }
};

// Every sub-editor's change is one step: undo shows the picture as it was
// before it, redo as it was after, from the main view and from inside
// another sub-editor.
TEST_F(SubEditorsTest, EveryChangeIsOneStepThatUndoAndRedoReverse)
{
    struct Case
    {
        const char* editor;
        std::function<void(SubEditorsTest&)> change;
    };
    const Case cases[] = {
        {"Paint", [](SubEditorsTest& t) { t.drawStroke(); }},
        {"Crop and rotate", [](SubEditorsTest& t) { t.click(QStringLiteral("Rotate left")); }},
        {"Crop and rotate",
         [](SubEditorsTest& t) { t.click(QStringLiteral("Flip horizontally")); }},
        {"Crop and rotate", [](SubEditorsTest& t) { t.click(QStringLiteral("Square")); }},
        {"Tune", [](SubEditorsTest& t) { t.dragSlider(QStringLiteral("Brightness"), 60); }},
        {"Filter", [](SubEditorsTest& t) { t.click(QStringLiteral("Sepia")); }},
        {"Text", [](SubEditorsTest& t) { t.click(QStringLiteral("Add text")); }},
    };
    // One editor serves all the cases. Each round ends with its change redone, so the next one
    // starts on top of everything before it.
    openQuarters(answeringText(QStringLiteral("Hello")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        const QImage before = stage();
        click(QString::fromLatin1(c.editor));
        c.change(*this);
        ASSERT_TRUE(handlePosted());
        const QImage inside = stage();
        // The change counts as a step as soon as it is made, before Apply.
        ASSERT_TRUE(button("Undo")->isEnabled());
        click("Apply");
        const QImage after = stage();
        EXPECT_NE(after, before);

        key(Qt::Key_Z, Qt::ControlModifier);
        // Compared pixel for pixel: undo has to give back the same picture, not one that is merely
        // close.
        EXPECT_EQ(stage(), before);
        EXPECT_TRUE(button("Redo")->isEnabled());
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(stage(), after);
        EXPECT_FALSE(button("Redo")->isEnabled());

        // Undo reaches back across sub-editors: from inside the tune editor.
        click("Tune");
        // The step undone here was made in another sub-editor. Applying keeps it undone, and the
        // Redo that follows in the main view shows that it was not thrown away either.
        click("Undo");
        click("Apply");
        EXPECT_EQ(stage(), before);
        click("Redo");
        EXPECT_EQ(stage(), after);
        Q_UNUSED(inside)
    }
}

TEST_F(SubEditorsTest, CancelDropsTheStepsOfTheSubEditorOnly)
{
    openQuarters();
    click("Paint");
    drawStroke();
    click("Apply");
    const QImage painted = stage();
    click("Crop and rotate");
    click("Rotate right");
    click("Flip horizontally");
    // Two steps are pending at this point, the turn and the mirror, and one Cancel has to drop
    // both.
    EXPECT_NE(stage(), painted);
    closes.clear();
    click("Cancel");
    EXPECT_EQ(closes, QList<EditorMode>{EditorMode::subEditor});
    EXPECT_EQ(stage(), painted);
    // What was cancelled is gone for good: Redo cannot bring it back.
    EXPECT_FALSE(button("Redo")->isEnabled());
    EXPECT_TRUE(button("Undo")->isEnabled());
    click("Undo");
    // The stroke was the only step before the crop editor opened, so a single Undo empties the
    // history. A cancelled step left behind would keep the button enabled.
    EXPECT_FALSE(button("Undo")->isEnabled());
    click("Redo");
    EXPECT_EQ(stage(), painted);
    EXPECT_FALSE(button("Redo")->isEnabled());
}

// The text hooks: what they answer decides what happens to the layer.
TEST_F(SubEditorsTest, TextHooksAddChangeRemoveOrLeaveTheLayer)
{
    int creates = 0;
    QList<QString> editedTexts;
    std::optional<TextLayer> editAnswer;
    ImageEditorConfigs configs;
    configs.createTextLayer =
        [&creates](QWidget* context) -> QCoro::Task<std::optional<TextLayer>> {
        // EXPECT and not ASSERT, because ASSERT contains a plain return, which a coroutine does
        // not allow.
        EXPECT_NE(context, nullptr);
        ++creates;
        TextLayer layer;
        layer.text = QStringLiteral("Hello");
        layer.color = Qt::white;
        layer.background = Qt::black;
        layer.backgroundMode = TextBackgroundMode::backgroundAndColor;
        layer.fontScale = 2;
        co_return layer;
    };
    // The answer is read through a reference each time the hook runs, so a case can set it just
    // before its click.
    configs.editTextLayer =
        [&editedTexts, &editAnswer](QWidget*,
                                    TextLayer layer) -> QCoro::Task<std::optional<TextLayer>> {
        editedTexts.append(layer.text);
        co_return editAnswer;
    };
    openQuarters(configs);
    const QImage plain = stage();
    click("Text");
    EXPECT_FALSE(button("Change text")->isEnabled());
    click("Add text");
    EXPECT_EQ(creates, 1);
    // Added where the user looks, and selected.
    EXPECT_TRUE(near(stageAt({0.5, 0.5}), Qt::black, 40) ||
                near(stageAt({0.5, 0.5}), Qt::white, 40));
    // The button was disabled while nothing was selected, so this shows that the new layer is
    // selected without a click on it.
    EXPECT_TRUE(button("Change text")->isEnabled());
    const QImage withText = stage();
    EXPECT_NE(withText, plain);

    struct Case
    {
        const char* name;
        std::optional<QString> answer;
        bool removed;
        bool changed;
    };
    // The order matters, as each case works on the layer the one before left: the first leaves
    // Hello, the second makes it Hello there, and the third is handed that text and removes the
    // layer.
    const Case cases[] = {
        {"no answer leaves it", std::nullopt, false, false},
        {"a new text changes it", QStringLiteral("Hello there"), false, true},
        {"an empty text removes it", QString(), true, false},
    };
    int asked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answer) {
            TextLayer layer;
            layer.text = *c.answer;
            layer.backgroundMode = TextBackgroundMode::backgroundAndColor;
            layer.background = Qt::black;
            layer.fontScale = 2;
            editAnswer = layer;
        } else {
            // Without a value the hook answers as a user who backs out of the question.
            editAnswer.reset();
        }
        const QImage before = stage();
        const bool couldUndo = button("Undo")->isEnabled();
        // A click on the selected text asks to change it.
        QTest::mouseClick(canvas(), Qt::LeftButton, {}, viewAt({0.5, 0.5}));
        ASSERT_TRUE(handlePosted());
        // The count rises by one with each case, so a click that asks twice, or not at all, fails
        // here.
        ASSERT_EQ(editedTexts.size(), ++asked);
        EXPECT_EQ(editedTexts.last(),
                  asked == 3 ? QStringLiteral("Hello there") : QStringLiteral("Hello"));
        // Removing the layer also ends the selection. Undo from the main view then brings the text
        // back, and Redo takes it away again, so the removal is a step like any other.
        if (c.removed) {
            EXPECT_FALSE(button("Change text")->isEnabled());
            click("Apply");
            EXPECT_EQ(stage(), plain);
            click("Undo");
            EXPECT_NE(stage(), plain);
            click("Redo");
            EXPECT_EQ(stage(), plain);
        } else if (c.changed) {
            EXPECT_NE(stage(), before);
        } else {
            EXPECT_EQ(stage(), before);
            EXPECT_EQ(button("Undo")->isEnabled(), couldUndo);
        }
    }
}

TEST_F(SubEditorsTest, WithoutHooksTheTextIsAskedInAPlainQuestion)
{
    openQuarters();
    const QImage plain = stage();
    click("Text");
    click("Add text");
    ASSERT_TRUE(waitUntil([&] { return overlay() && button("Add"); }));
    auto* field = overlay()->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("Hi there"));
    click("Add");
    // Waits for both: the question must be gone and the new layer selected, since the layer can
    // only be made once the answer is in.
    ASSERT_TRUE(
        waitUntil([&] { return overlay() == nullptr && button("Change text")->isEnabled(); }));
    click("Apply");
    EXPECT_NE(stage(), plain);

    // Cancelling the question changes nothing.
    click("Text");
    // The sub-editor has been opened afresh with nothing selected, so the first click selects the
    // text and the second asks to change it.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, viewAt({0.5, 0.5}));
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, viewAt({0.5, 0.5}));
    ASSERT_TRUE(waitUntil([&] { return overlay() && button("Change"); }));
    EXPECT_EQ(overlay()->findChild<QLineEdit*>()->text(), QStringLiteral("Hi there"));
    click("Cancel");
    ASSERT_TRUE(waitUntil([&] { return overlay() == nullptr; }));
    ASSERT_TRUE(handlePosted());
    // Adding the text is the only step so far. Had the cancelled question left one too, a single
    // Undo would not lead back to the plain photo.
    click("Undo");
    click("Apply");
    EXPECT_EQ(stage(), plain);
}

TEST_F(SubEditorsTest, ATextIsMovedScaledAndTurnedByItsHandles)
{
    openQuarters(answeringText(QStringLiteral("Moving")));
    const QImage plain = stage();
    click("Text");
    click("Add text");
    // Drag the body to the top-left quarter: the black box goes with it.
    drag(viewAt({0.5, 0.5}), viewAt({0.25, 0.25}));
    // This point, just beside the middle, shows the photo's bottom-right quarter once the box has
    // left. The middle itself lies on the seam of all four colours and would prove nothing.
    EXPECT_TRUE(near(stageAt({0.56, 0.56}), bottomRightColour()));
    EXPECT_TRUE(near(stageAt({0.25, 0.25}), Qt::black, 40) ||
                near(stageAt({0.25, 0.25}), Qt::white, 40));

    auto* tool = dynamic_cast<TextTool*>(canvas()->tool());
    ASSERT_NE(tool, nullptr);
    // Asks for the outline anew at each call, so it can be compared with the edge kept from before
    // a drag.
    const auto topEdge = [&] {
        const QPolygonF outline = tool->selectedOutline(*canvas());
        return QLineF(outline[0], outline[1]);
    };
    const QLineF before = topEdge();
    const QPointF centre = tool->selectedOutline(*canvas()).boundingRect().center();
    EXPECT_NEAR(centre.x(), viewAt({0.25, 0.25}).x(), 2);

    // The bottom-right handle dragged twice as far from the centre: twice the size.
    QPointF handle = tool->turnHandle(*canvas());
    // The handle's distance from the centre doubles along the same line: an arm of (60, 30)
    // becomes (120, 60). The text should therefore grow to twice its size without turning.
    drag(handle.toPoint(), (centre + (handle - centre) * 2).toPoint(), 10);
    EXPECT_NEAR(topEdge().length(), before.length() * 2, before.length() * 0.05);
    // The angle between two lines comes as 0 to 360, so a hair's turn the other way reads as
    // 359.5. The remainder brings that to -0.5, close to zero.
    EXPECT_NEAR(std::remainder(topEdge().angleTo(before), 360.0), 0, 1);

    // Carried a quarter turn around the centre: turned a quarter.
    handle = tool->turnHandle(*canvas());
    const QPointF arm = handle - centre;
    // With y pointing down, (x, y) to (-y, x) is a quarter turn clockwise: an arm of (60, 30),
    // right and below, becomes (-30, 60), left and below. The length stays the same, so the size
    // does too.
    drag(handle.toPoint(), (centre + QPointF(-arm.y(), arm.x())).toPoint(), 12);
    // QLineF counts angles counter-clockwise, so 90 degrees clockwise comes out as 270.
    const double turned = std::fmod(before.angleTo(topEdge()) + 360, 360);
    EXPECT_NEAR(turned, 270, 2); // clockwise on screen

    // The top-left handle removes it. Each of the four is one step.
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, tool->removeHandle(*canvas()).toPoint());
    // The index -1 stands for no selection; the only layer has index 0.
    EXPECT_EQ(tool->selected(), -1);
    EXPECT_FALSE(button("Change text")->isEnabled());
    // The steps so far are add, move, scale, turn and remove. Three Undos take back the last
    // three, which leaves the text moved to the top-left quarter in its first size.
    click("Undo");
    click("Undo");
    click("Undo");
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, viewAt({0.25, 0.25}));
    EXPECT_EQ(tool->selected(), 0);
    EXPECT_NEAR(topEdge().length(), before.length(), 1);
    // Takes back the move, so the text is in the middle again for the clicks below.
    click("Undo");
    // A click beside it lets go of it; a click on it takes it again (a second would ask to change
    // it).
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, viewAt({0.9, 0.9}));
    EXPECT_EQ(tool->selected(), -1);
    QTest::mouseClick(canvas(), Qt::LeftButton, {}, viewAt({0.5, 0.5}));
    EXPECT_EQ(tool->selected(), 0);
    EXPECT_EQ(overlay(), nullptr);
    // Only the adding is left to undo. Selecting and letting go have made no steps, or the history
    // would not be empty after this.
    click("Undo");
    click("Apply");
    EXPECT_EQ(stage(), plain);
    EXPECT_FALSE(button("Undo")->isEnabled());
}

/** @brief A pen of the caller's own: straight lines between the points, 40 % opaque, flat ends. */
class RulerPathBuilder : public PathBuilder
{
public:
    using PathBuilder::PathBuilder;
    // Both are static because the editor makes the builders and the test never holds one. They
    // carry over from stroke to stroke, so a test resets the count or compares it with an earlier
    // value.
    static inline int built = 0;
    static inline QList<std::optional<QPointF>> seen;

    QPainterPath build() override
    {
        ++built;
        seen = points();
        QPainterPath path;
        bool start = true;
        for (const auto& point : points()) {
            // A missing point is a gap: the points A, B, gap, C, D give two separate lines, A to B
            // and C to D, and not one from B to C.
            if (!point) {
                start = true;
                continue;
            }
            // Points come in picture pixels and the path goes out scaled, so both branches
            // multiply by the scale.
            if (start)
                path.moveTo(*point * scale());
            else
                path.lineTo(*point * scale());
            start = false;
        }
        QColor colour = paint().color;
        // The opacity is multiplied, not set, so a colour that is already half clear becomes 20 %
        // opaque and not 40 %.
        colour.setAlphaF(colour.alphaF() * 0.4f);
        paint().color = colour;
        paint().cap = Qt::FlatCap;
        return path;
    }
};

TEST_F(SubEditorsTest, AStrokeOfAToolWithAPathBuilderIsDrawnThroughIt)
{
    ImageEditorConfigs configs;
    // The list takes the place of the built-in tools and sets their order. An empty builder leaves
    // the drawing to the editor itself.
    configs.paintTools = {
        {PaintMode::freeStyle, QStringLiteral("Pen"), {}},
        {PaintMode::freeStyleArrowStart, QStringLiteral("Highlighter"),
         [](QList<std::optional<QPointF>> points, double scale, PaintStyle& paint) {
             return std::make_unique<RulerPathBuilder>(std::move(points), scale, paint);
         }},
        {PaintMode::eraser, QStringLiteral("Eraser"), {}},
        {PaintMode::moveAndZoom, QStringLiteral("Move and zoom"), {}},
    };
    openQuarters(configs);
    click("Paint");
    // Only the first four labels are compared, as the bar may hold more after the tools.
    EXPECT_EQ(bottomLabels().mid(0, 4),
              (QStringList{"Pen", "Highlighter", "Eraser", "Move and zoom"}));
    EXPECT_TRUE(button("Pen")->isChecked());
    click("Yellow");
    click("Thick");
    click("Highlighter");
    RulerPathBuilder::built = 0;
    drag(viewAt({0.1, 0.75}), viewAt({0.45, 0.75}), 10);
    EXPECT_GT(RulerPathBuilder::built, 0);
    // The builder hears of picture pixels: the stroke ran along three quarters of 600.
    ASSERT_FALSE(RulerPathBuilder::seen.isEmpty());
    // Three quarters of 600 is 450, and below the stroke ends at 0.45 × 800 = 360. The tolerance
    // covers the rounding of the mouse points to whole view pixels.
    EXPECT_NEAR(RulerPathBuilder::seen.first()->y(), 450, 3);
    EXPECT_NEAR(RulerPathBuilder::seen.last()->x(), 360, 3);
    click("Apply");
    // 40 % yellow over blue: neither the photo nor the opaque pen's yellow.
    const QColor marked = stageAt({0.3, 0.75});
    EXPECT_FALSE(near(marked, bottomLeftColour(), 20));
    EXPECT_FALSE(near(marked, QColor(0xFF, 0xEB, 0x3B), 40));
    // At 40 % the yellow lifts red by 0.4 × (255 - red), which is more than 40 as long as the
    // photo's own red is below 155.
    EXPECT_GT(marked.red(), bottomLeftColour().red() + 40);

    // The pen in the same colour is opaque.
    click("Paint");
    click("Yellow");
    click("Thick");
    // No tool is picked after reopening, so the stroke goes to the one that Paint starts with. The
    // count standing still shows that it is not the Highlighter, and that the applied stroke is
    // not built again meanwhile.
    const int builtBefore = RulerPathBuilder::built;
    drag(viewAt({0.1, 0.6}), viewAt({0.45, 0.6}), 10);
    EXPECT_EQ(RulerPathBuilder::built, builtBefore);
    click("Apply");
    EXPECT_TRUE(near(stageAt({0.3, 0.6}), QColor(0xFF, 0xEB, 0x3B), 20));
}

TEST_F(SubEditorsTest, TheEraserCutsAwayOnlyThePartItPassesOver)
{
    openQuarters();
    click("Paint");
    click("White");
    click("Thick");
    drawStroke();
    const QColor white(Qt::white);
    // The stroke runs from 0.1 to 0.45 of the width, and 0.275 is its middle.
    ASSERT_TRUE(near(stageAt({0.275, 0.33}), white, 20));
    click("Eraser");
    // Crosses the stroke at a right angle, from above it to below it. The two points checked later
    // lie 0.125 of the width, 100 picture pixels, to either side.
    drag(viewAt({0.275, 0.2}), viewAt({0.275, 0.45}), 10);
    // The middle is gone; both ends are left.
    EXPECT_TRUE(near(stageAt({0.275, 0.33}), topLeftColour(), 20));
    EXPECT_TRUE(near(stageAt({0.15, 0.33}), white, 20));
    EXPECT_TRUE(near(stageAt({0.4, 0.33}), white, 20));
    click("Undo");
    // The whole pass of the eraser is one step, so one Undo closes the gap.
    EXPECT_TRUE(near(stageAt({0.275, 0.33}), white, 20));
}

TEST_F(SubEditorsTest, TheCropBoxFollowsItsGripsAndItsShapes)
{
    openQuarters();
    click("Crop and rotate");
    // The whole picture is shown while cropping; the bottom-right grip pulled in by a quarter.
    EXPECT_EQ(canvas()->displaySize(), QSizeF(800, 600));
    drag(viewAt({1, 1}), viewAt({0.75, 0.75}));
    click("Apply");
    // Three quarters of 800 × 600 is 600 × 450. Two pixels are allowed because the grip is dropped
    // on a whole view pixel.
    EXPECT_NEAR(canvas()->displaySize().width(), 600, 2);
    EXPECT_NEAR(canvas()->displaySize().height(), 450, 2);
    // What is left is the top-left three quarters: the bottom-right colour is in its last third.
    EXPECT_TRUE(near(stageAt({0.9, 0.9}), bottomRightColour()));
    EXPECT_TRUE(near(stageAt({0.2, 0.2}), topLeftColour()));

    // An edge grip moves that edge only.
    click("Crop and rotate");
    // While cropping, fractions are again of the whole 800 × 600 and not of the earlier crop. The
    // left edge goes from 0 to 200, and 600 - 200 = 400 is left of the width; the height keeps its
    // 450.
    drag(viewAt({0, 0.5}), viewAt({0.25, 0.5}));
    click("Apply");
    EXPECT_NEAR(canvas()->displaySize().width(), 400, 2);
    EXPECT_NEAR(canvas()->displaySize().height(), 450, 2);

    struct Case
    {
        const char* shape;
        double ratio;
    };
    // Ratios are width over height, so 3:4 and 9:16 stand upright. Original means the photo's own
    // 800 to 600, not the crop the case before left behind.
    const Case cases[] = {{"Square", 1.0},       {"16:9", 16.0 / 9}, {"3:4", 0.75},
                          {"Original", 4.0 / 3}, {"9:16", 9.0 / 16}, {"4:3", 4.0 / 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        click("Crop and rotate");
        click(QString::fromLatin1(c.shape));
        EXPECT_TRUE(button(QString::fromLatin1(c.shape))->isChecked());
        click("Apply");
        const QSizeF size = canvas()->displaySize();
        EXPECT_NEAR(size.width() / size.height(), c.ratio, 0.01);
    }
    // A held shape holds while a corner is dragged.
    click("Crop and rotate");
    click("16:9");
    drag(viewAt({1, 1}), viewAt({0.8, 0.95}));
    click("Apply");
    EXPECT_NEAR(canvas()->displaySize().width() / canvas()->displaySize().height(), 16.0 / 9, 0.01);
}

TEST_F(SubEditorsTest, TurnsAndTheMirrorMoveThePhotoAndTheStrokesTogether)
{
    openQuarters();
    click("Paint");
    click("White");
    click("Thick");
    // A short stroke in the top-left quarter.
    drag(viewAt({0.1, 0.1}), viewAt({0.2, 0.1}));
    click("Apply");
    click("Crop and rotate");
    click("Rotate right");
    click("Apply");
    // A quarter turn swaps the sides of 800 × 600.
    EXPECT_EQ(canvas()->displaySize(), QSizeF(600, 800));
    // Turned clockwise: the top-left quarter is now top right, and its stroke with it.
    EXPECT_TRUE(near(stageAt({0.75, 0.25}), topLeftColour()));
    // A clockwise turn takes the point (x, y) to (1 - y, x), so the stroke's middle at (0.15, 0.1)
    // lands on (0.9, 0.15).
    EXPECT_TRUE(near(stageAt({0.9, 0.15}), Qt::white, 20));
    click("Crop and rotate");
    click("Flip horizontally");
    click("Apply");
    EXPECT_TRUE(near(stageAt({0.25, 0.25}), topLeftColour()));
    // The mirror takes x to 1 - x and leaves y alone: 0.9 becomes 0.1, and the height stays 0.15.
    EXPECT_TRUE(near(stageAt({0.1, 0.15}), Qt::white, 20));
}

TEST_F(SubEditorsTest, ATuneSliderPreviewsWhileHeldAndIsOneStepWhenLetGo)
{
    openQuarters();
    const QColor original = stageAt({0.25, 0.25});
    click("Tune");
    QColor held;
    bool couldUndoWhileHeld = true;
    // The values are only noted while the slider is held and checked after the release, where they
    // can be set against the final picture.
    dragSlider(QStringLiteral("Brightness"), 80, [&] {
        held = stageAt({0.25, 0.25});
        couldUndoWhileHeld = button("Undo")->isEnabled();
    });
    EXPECT_GT(held.lightness(), original.lightness() + 10);
    EXPECT_FALSE(couldUndoWhileHeld);
    EXPECT_TRUE(button("Undo")->isEnabled());
    // Letting go must not change the colour any more: the step holds exactly what the preview
    // showed.
    EXPECT_EQ(stageAt({0.25, 0.25}), held);
    EXPECT_GT(slider(QStringLiteral("Brightness"))->value(), 0);

    // Reset puts the slider back to zero, as one more step.
    click("Reset brightness");
    EXPECT_EQ(slider(QStringLiteral("Brightness"))->value(), 0);
    EXPECT_TRUE(near(stageAt({0.25, 0.25}), original, 2));
    // The first Undo takes back the reset and the second the drag. The slider has to follow both
    // times, not just the picture.
    click("Undo");
    EXPECT_EQ(stageAt({0.25, 0.25}), held);
    EXPECT_GT(slider(QStringLiteral("Brightness"))->value(), 0);
    click("Undo");
    EXPECT_FALSE(button("Undo")->isEnabled());
    EXPECT_EQ(slider(QStringLiteral("Brightness"))->value(), 0);

    // Every slider changes the picture.
    for (const char* name : {"Contrast", "Saturation", "Exposure", "Warmth"}) {
        SCOPED_TRACE(name);
        // Taken anew for each slider, because the changes add up and each must differ from the one
        // before it.
        const QImage before = stage();
        dragSlider(QString::fromLatin1(name), 70);
        EXPECT_NE(stage(), before);
    }
}

TEST_F(SubEditorsTest, EachLookIsALiveThumbnailOfThePhoto)
{
    openQuarters();
    click("Filter");
    const QList<LookTile*> tiles = editor()->findChildren<LookTile*>();
    ASSERT_GE(tiles.size(), 13); // none and at least twelve looks
    QSet<QString> names;
    for (LookTile* tile : tiles) {
        SCOPED_TRACE(tile->text().toStdString());
        names.insert(tile->text());
        ASSERT_FALSE(tile->thumbnail().isNull());
        // The cast keeps the division from being one of whole numbers, which would give 1 for 4:3.
        // The tolerance allows for sides rounded to whole pixels at this small size.
        EXPECT_NEAR(double(tile->thumbnail().width()) / tile->thumbnail().height(), 4.0 / 3, 0.05);
    }
    // A set drops duplicates, so equal sizes mean that no two looks share a name.
    EXPECT_EQ(names.size(), tiles.size());
    auto tileNamed = [&](const QString& name) {
        for (LookTile* tile : tiles)
            if (tile->text() == name)
                return tile;
        // The cast gives both returns the same type; a bare nullptr would keep the compiler from
        // working out what the lambda returns.
        return static_cast<LookTile*>(nullptr);
    };
    LookTile* mono = tileNamed(QStringLiteral("Mono"));
    ASSERT_NE(mono, nullptr);
    const QImage& thumb = mono->thumbnail();
    // A quarter in from the left and the top is the middle of the top-left colour, the same spot
    // that the stage is checked at below.
    const QColor corner = thumb.pixelColor(thumb.width() / 4, thumb.height() / 4);
    // In a grey the channels are equal, so red and blue may differ by no more than rounding.
    EXPECT_LE(std::abs(corner.red() - corner.blue()), 3);
    EXPECT_TRUE(tileNamed(QStringLiteral("None"))->isChecked());

    click("Mono");
    EXPECT_TRUE(mono->isChecked());
    const QColor shown = stageAt({0.25, 0.25});
    EXPECT_LE(std::abs(shown.red() - shown.blue()), 3);
    click("Apply");
    click("Undo");
    EXPECT_TRUE(near(stageAt({0.25, 0.25}), topLeftColour()));

    // The thumbnails follow the edit: after a turn they are portrait.
    click("Crop and rotate");
    click("Rotate left");
    click("Apply");
    click("Filter");
    // The tiles are looked up again instead of using the list from above, which was filled when
    // the Filter editor was first open. The turned photo is 600 × 800, hence 3:4.
    for (LookTile* tile : editor()->findChildren<LookTile*>())
        EXPECT_NEAR(double(tile->thumbnail().width()) / tile->thumbnail().height(), 3.0 / 4, 0.05);
}

} // namespace
} // namespace image_editor::test
