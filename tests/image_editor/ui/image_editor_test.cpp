/*
 * Drives the editor's main view with key, wheel, gesture, touch and mouse events and reads the
 * outcome from the stage's colours, the view's scale and offset, and the state of the buttons.
 * What the editor reports collects in the fixture's lists of results, closes and failures. Tests
 * of closing wait until a close is recorded and then look at the other lists, and they clear a
 * list where an earlier step has already filled it. Points on the stage are given as fractions of
 * the displayed picture, so they hold at whatever size the photo is fitted.
 */
#include <cmath>
#include <memory>

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "image_editor/ui/photo_canvas.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "support/run_sync.h"

namespace image_editor::test {
namespace {

using norvo::test::waitUntil;

class ImageEditorTest : public EditorFixture
{
};

TEST_F(ImageEditorTest, TheMainViewOffersTheNamedSubEditorsInTheirOrder)
{
    struct Case
    {
        QList<SubEditor> editors;
        QStringList labels;
    };
    // The second case names its editors against the order of the first, so a bar that sorted them
    // its own way would fail.
    const Case cases[] = {
        {{SubEditor::text, SubEditor::cropRotate, SubEditor::paint, SubEditor::tune,
          SubEditor::filter},
         {"Text", "Crop and rotate", "Paint", "Tune", "Filter"}},
        {{SubEditor::paint, SubEditor::text}, {"Paint", "Text"}},
        {{SubEditor::filter}, {"Filter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.labels.join(", ").toStdString());
        ImageEditorConfigs configs;
        configs.mainEditors = c.editors;
        openQuarters(configs);
        EXPECT_EQ(bottomLabels(), c.labels);
        // Each case opens an editor of its own. The fixture holds the editor in a QPointer, which
        // becomes null by itself on this delete.
        delete editor();
    }
}

TEST_F(ImageEditorTest, ThePhotoOpensFittedAndUpright)
{
    openQuarters();
    EXPECT_EQ(canvas()->displaySize(), QSizeF(800, 600));
    EXPECT_TRUE(canvas()->isFitted());
    const QRectF shown = canvas()->view().pictureRect(canvas()->displaySize());
    EXPECT_TRUE(QRectF(canvas()->rect()).contains(shown));
    // A quarter and three quarters of the way along are the middles of the four flat colours, far
    // from the seams where neighbours blend.
    EXPECT_TRUE(near(stageAt({0.25, 0.25}), topLeftColour()));
    EXPECT_TRUE(near(stageAt({0.75, 0.25}), topRightColour()));
    EXPECT_TRUE(near(stageAt({0.25, 0.75}), bottomLeftColour()));
    EXPECT_TRUE(near(stageAt({0.75, 0.75}), bottomRightColour()));
    // Opening a photo is not a step, so there is nothing to undo yet, while Done is already on
    // offer.
    EXPECT_FALSE(button("Undo")->isEnabled());
    EXPECT_FALSE(button("Redo")->isEnabled());
    EXPECT_TRUE(button("Done")->isEnabled());
}

TEST_F(ImageEditorTest, WheelZoomsAtTheCursorAndKeysFitOrShowActualSize)
{
    openQuarters();
    PhotoCanvas* stage = canvas();
    const double fitted = stage->view().scale;
    key(Qt::Key_1, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(stage->view().scale, 1.0);
    EXPECT_NE(button("100 %"), nullptr);
    key(Qt::Key_Equal, Qt::ControlModifier);
    key(Qt::Key_Equal, Qt::ControlModifier);
    // Each Ctrl+= enlarges by a quarter: 1.0 × 1.25 × 1.25 = 1.5625.
    EXPECT_NEAR(stage->view().scale, 1.5625, 1e-9);

    // Larger than the stage every way now: the wheel keeps the point under the cursor.
    const QPointF cursor(stage->width() * 0.4, stage->height() * 0.6);
    const QPointF under = stage->viewToDisplay(cursor);
    const double before = stage->view().scale;
    // An angle of 240 is two notches of an ordinary wheel, 120 each. The pixel delta stays empty,
    // as it does for a mouse without fine scrolling.
    QWheelEvent wheel(cursor, stage->mapToGlobal(cursor), {}, {0, 240}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(stage, &wheel);
    EXPECT_GT(stage->view().scale, before * 1.3);
    // The same view point is converted back after the zoom. It must still name the picture point
    // that was under the cursor, to a hundredth of a pixel.
    EXPECT_NEAR(stage->viewToDisplay(cursor).x(), under.x(), 0.01);
    EXPECT_NEAR(stage->viewToDisplay(cursor).y(), under.y(), 0.01);
    EXPECT_FALSE(stage->isFitted());

    // A drag pans it.
    const QPointF offset = stage->view().offset;
    const QPoint middle(stage->width() / 2, stage->height() / 2);
    drag(middle, middle + QPoint(-30, -40));
    // The offset follows the pointer one to one, in view pixels and not in picture pixels.
    EXPECT_NEAR(stage->view().offset.x(), offset.x() - 30, 0.01);
    EXPECT_NEAR(stage->view().offset.y(), offset.y() - 40, 0.01);

    key(Qt::Key_0, Qt::ControlModifier);
    EXPECT_TRUE(stage->isFitted());
    EXPECT_DOUBLE_EQ(stage->view().scale, fitted);
    EXPECT_NE(button("Fit"), nullptr);
}

TEST_F(ImageEditorTest, APinchZoomsByGestureAndByTwoFingers)
{
    openQuarters();
    PhotoCanvas* stage = canvas();
    const double fitted = stage->view().scale;
    const QPointF at = viewAt({0.5, 0.5});
    // The gesture's value is the change in scale, not the new scale: 0.5 enlarges by half, to 1.5
    // times the fitted scale.
    QNativeGestureEvent pinch(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2,
                              at, at, stage->mapToGlobal(at), 0.5, {}, 0);
    QApplication::sendEvent(stage, &pinch);
    EXPECT_NEAR(stage->view().scale, fitted * 1.5, 1e-9);

    key(Qt::Key_0, Qt::ControlModifier);
    // Ours to delete: the registry of devices only lends it out.
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QPointingDevice* touch = device.get();
    const QPoint centre = at.toPoint();
    // The fingers land 80 pixels apart and end 160 apart, evenly about the centre, so the scale
    // doubles.
    QTest::touchEvent(stage, touch)
        .press(0, centre - QPoint(40, 0))
        .press(1, centre + QPoint(40, 0));
    QTest::touchEvent(stage, touch).move(0, centre - QPoint(80, 0)).move(1, centre + QPoint(80, 0));
    QTest::touchEvent(stage, touch)
        .release(0, centre - QPoint(80, 0))
        .release(1, centre + QPoint(80, 0));
    EXPECT_NEAR(stage->view().scale, fitted * 2, 1e-6);

    // One finger first, the second later: still a pinch.
    key(Qt::Key_0, Qt::ControlModifier);
    QTest::touchEvent(stage, touch).press(0, centre - QPoint(40, 0));
    QTest::touchEvent(stage, touch).move(0, centre - QPoint(50, 0));
    // The span counts from the moment the second finger lands: 100 pixels then, 150 at the end, so
    // 1.5 times. Measured from the first finger's press at 40 pixels out, the result would differ.
    QTest::touchEvent(stage, touch)
        .move(0, centre - QPoint(50, 0))
        .press(1, centre + QPoint(50, 0));
    QTest::touchEvent(stage, touch).move(0, centre - QPoint(75, 0)).move(1, centre + QPoint(75, 0));
    QTest::touchEvent(stage, touch)
        .release(0, centre - QPoint(75, 0))
        .release(1, centre + QPoint(75, 0));
    EXPECT_NEAR(stage->view().scale, fitted * 1.5, 1e-6);
}

TEST_F(ImageEditorTest, OneFingerDrawsWithThePaintTool)
{
    openQuarters();
    click("Paint");
    click("White");
    // Ours to delete: the registry of devices only lends it out.
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QPointingDevice* touch = device.get();
    const QPoint from = viewAt({0.1, 0.8});
    const QPoint to = viewAt({0.4, 0.8});
    QTest::touchEvent(canvas(), touch).press(0, from);
    // Eight even steps stand in for a moving finger; the last one lands exactly on the end point.
    for (int i = 1; i <= 8; ++i)
        QTest::touchEvent(canvas(), touch).move(0, from + (to - from) * i / 8);
    QTest::touchEvent(canvas(), touch).release(0, to);
    EXPECT_TRUE(button("Undo")->isEnabled());
    click("Apply");
    // The stroke runs from 0.1 to 0.4 of the width, so 0.25 is its middle, clear of both ends.
    EXPECT_TRUE(near(stageAt({0.25, 0.8}), Qt::white, 20));
}

TEST_F(ImageEditorTest, DoneHandsOverJpegBytesThenClosesTheMainView)
{
    ImageEditorConfigs configs;
    configs.output.maxSize = QSize(400, 400);
    openQuarters(configs);
    click("Done");
    // The close comes after the bytes, so once it is recorded the result must be in the list
    // already.
    ASSERT_TRUE(waitUntil([&] { return !closes.isEmpty(); }));
    ASSERT_EQ(completed.size(), 1);
    EXPECT_EQ(closes, QList<EditorMode>{EditorMode::main});
    const QByteArray& jpeg = completed.first();
    // FF D8 is the marker that every JPEG stream starts with.
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    // QBuffer takes a pointer to a changeable array; the cast is harmless here because the reader
    // only reads through it.
    QBuffer buffer(const_cast<QByteArray*>(&jpeg));
    QImageReader reader(&buffer, "jpeg");
    const QImage result = reader.read();
    ASSERT_FALSE(result.isNull());
    // 800 × 600 fitted into 400 × 400.
    EXPECT_EQ(result.size(), QSize(400, 300));
    // In a picture of 400 × 300 these two points are the middles of the top-left and bottom-right
    // quarters. The tolerance is wider than usual because the photo has been through JPEG twice.
    EXPECT_TRUE(near(result.pixelColor(100, 75), topLeftColour(), 16));
    EXPECT_TRUE(near(result.pixelColor(300, 225), bottomRightColour(), 16));
}

TEST_F(ImageEditorTest, CloseWithoutChangesClosesAtOnce)
{
    openQuarters();
    click("Close");
    ASSERT_TRUE(waitUntil([&] { return !closes.isEmpty(); }));
    EXPECT_EQ(closes, QList<EditorMode>{EditorMode::main});
    EXPECT_TRUE(completed.isEmpty());
}

TEST_F(ImageEditorTest, CloseWithChangesAsksBeforeDroppingThem)
{
    openQuarters();
    click("Crop and rotate");
    click("Rotate right");
    click("Apply");
    // Applying a sub-editor is reported as a close too, so the list is emptied before the main
    // view's own close is tested.
    ASSERT_EQ(closes, QList<EditorMode>{EditorMode::subEditor});
    closes.clear();

    click("Close");
    ASSERT_TRUE(waitUntil([&] { return overlay() && button("Discard"); }));
    EXPECT_TRUE(closes.isEmpty());
    click("Keep editing");
    ASSERT_TRUE(waitUntil([&] { return overlay() == nullptr; }));
    // Posted work is handled before looking, so that a close arriving late would still be caught.
    ASSERT_TRUE(norvo::test::handlePosted());
    EXPECT_TRUE(closes.isEmpty());
    EXPECT_TRUE(button("Undo")->isEnabled());

    click("Close");
    ASSERT_TRUE(waitUntil([&] { return button("Discard") != nullptr; }));
    click("Discard");
    ASSERT_TRUE(waitUntil([&] { return !closes.isEmpty(); }));
    EXPECT_EQ(closes, QList<EditorMode>{EditorMode::main});
    EXPECT_TRUE(completed.isEmpty());
}

TEST_F(ImageEditorTest, InputThatIsNoPictureReportsThroughOnLoadFailed)
{
    const QByteArray jpeg = jpegOf(quarters());
    struct Case
    {
        const char* name;
        QByteArray bytes;
    };
    // The last case keeps the full length of the file and zeroes it after the first 200 bytes, so
    // the damage differs from that of the file cut to a third.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a picture", QByteArray("just some words, no picture in them at all")},
        {"truncated JPEG", jpeg.left(jpeg.size() / 3)},
        {"corrupt JPEG", jpeg.left(200) + QByteArray(jpeg.size() - 200, '\x00')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both lists belong to the fixture and outlive the editor of each case, so what the case
        // before reported must go.
        failures.clear();
        closes.clear();
        open(c.bytes);
        ASSERT_EQ(failures.size(), 1);
        EXPECT_FALSE(failures.first().isEmpty());
        auto* message = editor()->findChild<QLabel*>(QStringLiteral("editorMessage"));
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->isVisible());
        // The user reads the same words that the callback was given.
        EXPECT_EQ(message->text(), failures.first());
        EXPECT_FALSE(button("Done")->isEnabled());
        EXPECT_FALSE(button("Paint")->isEnabled());
        click("Close");
        ASSERT_TRUE(waitUntil([&] { return !closes.isEmpty(); }));
        // With no photo there are no changes to lose, so Close goes through without a question.
        EXPECT_EQ(overlay(), nullptr);
        EXPECT_EQ(closes, QList<EditorMode>{EditorMode::main});
        EXPECT_TRUE(completed.isEmpty());
        delete editor();
    }
}

} // namespace
} // namespace image_editor::test
