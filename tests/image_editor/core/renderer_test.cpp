/*
 * Renders edits onto simple photos, through renderEdit or through PictureRenderer, and checks
 * where things land and in which colour. Most places are found by painting black on a photo
 * without black and taking the centre of the dark pixels, so no reference pictures are needed.
 * Strokes are placed in source pixels and texts in fractions of the source, and both have to
 * follow the crop, turns and flip. In the long preview test one renderer lives through many
 * changes of the same EditState, so its steps build on each other and their order matters.
 */
#include <cstdlib>
#include <utility>

#include <QPainter>

#include <gtest/gtest.h>

#include "image_editor/core/renderer.h"
#include "image_editor/core/stroke_geometry.h"
#include "test_pictures.h"

namespace image_editor {
namespace {

using test::distance;
using test::quarters;

// The centre of the pixels far from white and from the photo's quarters'
// own colours: where a black mark landed.
std::optional<QPointF> darkCentre(const QImage& image)
{
    // Sums pixel centres, hence the added half. A dot 8 wide around x = 30 covers the pixels 26 to
    // 33, whose centres average to exactly 30.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // All three channels have to be low. Red, green, blue and white each have a channel at
            // 255, so the plain photo doesn't count, and blended edge pixels count only when they
            // are nearly black.
            if (qRed(p) < 60 && qGreen(p) < 60 && qBlue(p) < 60) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
        }
    }
    // With nothing dark there is no centre, and the division below would be zero by zero.
    if (n == 0)
        return std::nullopt;
    return QPointF(sx / n, sy / n);
}

// A path made from one single point, in source pixels, which at this width leaves a dot around it.
Stroke blackMark(QPointF at)
{
    Stroke stroke;
    stroke.path = smoothFreehand(QList<QPointF>{at});
    stroke.style.color = Qt::black;
    stroke.style.width = 8;
    return stroke;
}

TEST(RendererTest, StrokesAndThePhotoFollowCropTurnsAndFlip)
{
    // 200 × 100: red | green over blue | white; a black dot at (30, 20) in the red.
    const QSize source(200, 100);
    const QImage photo = quarters(source);
    const PictureGeometry none;
    // The dot at (30, 20) can be followed by hand. A right turn takes (x, y) to (100 − y, x),
    // giving (80, 30); a left turn to (y, 200 − x), giving (20, 170); a flip to (200 − x, y),
    // giving (170, 20). The crop to the left half starts at the source's origin and keeps the full
    // height, so a right turn after it gives (80, 30) again.
    struct Case
    {
        const char* what;
        PictureGeometry geometry;
        QSize output;
        QPointF mark; // where the dot lands
        QRgb topLeft; // what the result's top left corner shows
    } cases[] = {
        {"as it is", none, {200, 100}, {30, 20}, qRgb(255, 0, 0)},
        {"turned right", none.turnedRight(), {100, 200}, {80, 30}, qRgb(0, 0, 255)},
        {"turned left", none.turnedLeft(), {100, 200}, {20, 170}, qRgb(0, 255, 0)},
        {"turned twice",
         none.turnedRight().turnedRight(),
         {200, 100},
         {170, 80},
         qRgb(255, 255, 255)},
        {"flipped", none.flippedHorizontally(), {200, 100}, {170, 20}, qRgb(0, 255, 0)},
        {"turned right, then flipped",
         none.turnedRight().flippedHorizontally(),
         {100, 200},
         {20, 30},
         qRgb(255, 0, 0)},
        {"cropped to the top left quarter",
         {QRectF(0, 0, 0.5, 0.5)},
         {100, 50},
         {30, 20},
         qRgb(255, 0, 0)},
        {"cropped to the left half, then turned right",
         PictureGeometry{QRectF(0, 0, 0.5, 1)}.turnedRight(),
         {100, 100},
         {80, 30},
         qRgb(0, 0, 255)},
    };
    EditState state;
    // Added once for all cases: the stroke stays in source coordinates and only the geometry
    // changes.
    state.strokes.append(blackMark(QPointF(30, 20)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        state.geometry = c.geometry;
        ASSERT_EQ(c.geometry.outputSize(source), c.output);
        // Rendered at the geometry's own size, so one source pixel is one output pixel and the
        // marks need no scaling.
        const QImage out = renderEdit(photo, source, state, c.output);
        ASSERT_EQ(out.size(), c.output);
        const auto mark = darkCentre(out);
        ASSERT_TRUE(mark);
        EXPECT_NEAR(mark->x(), c.mark.x(), 1);
        EXPECT_NEAR(mark->y(), c.mark.y(), 1);
        EXPECT_LE(distance(out.pixel(1, 1), c.topLeft), 4);
        // The transform the editor's tools use agrees.
        const QPointF mapped = c.geometry.sourceToOutput(source, c.output).map(QPointF(30, 20));
        // The mapped point is plain arithmetic and has to be all but exact, while the mark above
        // is measured from antialiased pixels and may be a pixel off.
        EXPECT_NEAR(mapped.x(), c.mark.x(), 1e-9);
        EXPECT_NEAR(mapped.y(), c.mark.y(), 1e-9);
    }
}

TEST(RendererTest, TurningAndFlippingKeepsTheCropOnTheSamePartOfThePhoto)
{
    const QSize source(200, 100);
    const PictureGeometry cropped{QRectF(0.5, 0.5, 0.5, 0.5)}; // the white quarter
    // The last of these mixes both kinds of change. On the whole photo (x, y) goes to (y, 200 −
    // x), then to (100 − y, 200 − x), then to (200 − x, y), so left, flip, left amounts to a plain
    // flip.
    for (const PictureGeometry& g :
         {cropped.turnedRight(), cropped.turnedLeft(), cropped.flippedHorizontally(),
          cropped.turnedLeft().flippedHorizontally().turnedLeft()}) {
        SCOPED_TRACE(testing::Message() << g.quarterTurns << g.flipped);
        // However the picture has been turned, the crop traced back to the source has to be the
        // same rectangle. Halves are exact in floating point, so no tolerance is needed.
        EXPECT_EQ(g.cropInSource(), QRectF(0.5, 0.5, 0.5, 0.5));
        EditState state;
        state.geometry = g;
        const QImage out = renderEdit(quarters(source), source, state, g.outputSize(source));
        // The output should hold nothing but the white quarter, and its middle is the point
        // farthest from the other colours.
        EXPECT_LE(distance(out.pixel(out.width() / 2, out.height() / 2), qRgb(255, 255, 255)), 2);
    }
}

// Large black letters on a white 400 × 200 photo.
constexpr QSize kTextSource(400, 200);

QImage whitePhoto()
{
    QImage white(kTextSource, QImage::Format_RGB32);
    white.fill(Qt::white);
    return white;
}

TextLayer blackText(const QString& text)
{
    TextLayer layer;
    layer.text = text;
    layer.color = Qt::black;
    layer.fontScale = 3;
    return layer;
}

TEST(RendererTest, TextsSitAtTheirCentreTurnedAndScaledAndFollowTheGeometry)
{
    const QSize source = kTextSource;
    const QImage white = whitePhoto();
    TextLayer layer = blackText(QStringLiteral("HI"));
    layer.center = QPointF(0.25, 0.25); // (100, 50) in the source
    EditState state;
    state.texts.append(layer);

    const QImage plain = renderEdit(white, source, state, source);
    const auto centre = darkCentre(plain);
    ASSERT_TRUE(centre);
    // The ink's centre need not be the text's centre exactly. More room is left up and down, where
    // letters don't fill their line evenly.
    EXPECT_NEAR(centre->x(), 100, 4);
    EXPECT_NEAR(centre->y(), 50, 6);
    // Inside the outline the editor hit-tests with.
    EXPECT_TRUE(textOutline(layer, source).containsPoint(*centre, Qt::OddEvenFill));

    state.geometry = PictureGeometry{}.turnedRight();
    const auto turned = darkCentre(renderEdit(white, source, state, QSize(200, 400)));
    ASSERT_TRUE(turned);
    // A right turn takes (100, 50) to (200 − 50, 100), which is (150, 100). The two tolerances
    // change places with the axes.
    EXPECT_NEAR(turned->x(), 150, 6);
    EXPECT_NEAR(turned->y(), 100, 4);

    // Twice the scale: four times the ink.
    const auto inkOf = [&](const QImage& image) {
        // Counts pixels darker than middle grey, so antialiased edge pixels count when they are
        // covered about half or more.
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += qRed(image.pixel(x, y)) < 128;
        return n;
    };
    // Back to the unturned picture, so that the scale is the one thing that differs between the
    // two counts.
    state.geometry = {};
    const int small = inkOf(renderEdit(white, source, state, source));
    state.texts[0].scale = 2;
    const int large = inkOf(renderEdit(white, source, state, source));
    // Area grows with the square of the scale, and 2² is 4. The tolerance leaves room for how
    // glyph edges fall on the pixels at the two sizes.
    EXPECT_NEAR(double(large) / small, 4, 0.6);
}

TEST(RendererTest, AFlippedPhotoMirrorsWhereItsTextsSitButNotTheirLetters)
{
    // On a white photo, a flip moves a text to its mirrored place with its
    // tilt mirrored: the same picture as the unflipped text placed there.
    const QSize source = kTextSource;
    const QImage white = whitePhoto();
    TextLayer layer = blackText(QStringLiteral("Fig 7"));
    layer.align = Qt::AlignLeft;
    // At x = 0.5 without tilt the mirrored place is the same place, so only wrongly mirrored
    // letters could differ. The second text also has to move from 0.3 to 0.7 and change its tilt
    // from 20 to −20.
    for (const auto& [x, tilt] : {std::pair{0.5, 0.0}, std::pair{0.3, 20.0}}) {
        layer.center = QPointF(x, 0.4);
        layer.rotation = tilt;
        EditState flipped;
        flipped.geometry = PictureGeometry{}.flippedHorizontally();
        flipped.texts.append(layer);
        // Copied after the centre and tilt are set, so everything but the two mirrored values is
        // shared with the flipped text.
        TextLayer mirrored = layer;
        mirrored.center = QPointF(1 - x, 0.4);
        mirrored.rotation = -tilt;
        EditState expected;
        expected.texts.append(mirrored);
        const QImage got = renderEdit(white, source, flipped, source);
        const QImage want = renderEdit(white, source, expected, source);
        // The letters are not symmetric: a mirrored "Fig 7" differs from
        // the one expected in some 700 pixels; antialiasing of the
        // mirrored geometry may shift a few edge pixels.
        int differing = 0;
        // Black on white leaves the three channels equal, so comparing red is enough. Only
        // differences over 96 count, which passes over faint changes in the antialiasing.
        for (int py = 0; py < source.height(); ++py) {
            for (int px = 0; px < source.width(); ++px)
                differing += std::abs(qRed(got.pixel(px, py)) - qRed(want.pixel(px, py))) > 96;
        }
        EXPECT_LT(differing, 60) << "text at " << x << " tilted " << tilt;
    }
}

TEST(RendererTest, TextBackgroundModes)
{
    const QSize source(400, 200);
    QImage grey(source, QImage::Format_RGB32);
    grey.fill(QColor(128, 128, 128));
    TextLayer layer;
    layer.text = QStringLiteral("I");
    layer.color = Qt::black;
    layer.background = Qt::yellow;
    layer.fontScale = 4;
    EditState state;
    // A point of the box left of the letter, in its padding: the box's colour, or the photo.
    const QRectF box = textBox(layer, source);
    // The box is in the text's own coordinates and textTransform brings the point into the source,
    // which is also the output here, as nothing is cropped or scaled. The point is taken once,
    // before any mode is set, and used for all three, so it relies on the box not changing with
    // the mode.
    const QPointF beside =
        textTransform(layer, source).map(QPointF(box.left() + 4, box.center().y()));
    struct Case
    {
        TextBackgroundMode mode;
        // With onlyColor there is no box and the photo's grey shows. With backgroundAndColor the
        // box is yellow, the background colour. With background the box takes the text's own
        // colour, black.
        QRgb besideLetter;
    } cases[] = {
        {TextBackgroundMode::onlyColor, qRgb(128, 128, 128)},
        {TextBackgroundMode::backgroundAndColor, qRgb(255, 255, 0)},
        {TextBackgroundMode::background, qRgb(0, 0, 0)},
    };
    for (const Case& c : cases) {
        layer.backgroundMode = c.mode;
        // The state holds a copy of the layer, so it has to be replaced after each change of mode.
        state.texts = {layer};
        const QImage out = renderEdit(grey, source, state, source);
        EXPECT_LE(distance(out.pixel(beside.toPoint()), c.besideLetter), 4) << int(c.mode);
    }
}

TEST(RendererTest, ThePreviewFitsTheViewAndKeepsNoLookBetweenSteps)
{
    const QImage source = quarters(QSize(4000, 3000));
    // One renderer for the whole test: what it keeps from one step must not show in the next.
    PictureRenderer renderer(source);
    EditState state;
    const QImage first = renderer.render(state, QSize(1280, 720));
    // The height is the tighter side: 720 / 3000 is 0.24, and 4000 × 0.24 is 960.
    EXPECT_EQ(first.size(), QSize(960, 720));
    EXPECT_LE(distance(first.pixel(10, 10), qRgb(255, 0, 0)), 2);

    state.filter = QStringLiteral("Mono");
    const QImage mono = renderer.render(state, QSize(1280, 720));
    // This corner was pure red before, so equal channels show that the filter was applied.
    EXPECT_EQ(qRed(mono.pixel(10, 10)), qGreen(mono.pixel(10, 10)));
    state.filter.clear();
    // Same as before the look: the cached photo was not coloured in place.
    EXPECT_EQ(renderer.render(state, QSize(1280, 720)), first);

    state.geometry = PictureGeometry{}.turnedRight();
    const QImage turned = renderer.render(state, QSize(1280, 720));
    // Turned, the picture is 3000 × 4000, so the scale is now 720 / 4000 = 0.18 and the width 540.
    EXPECT_EQ(turned.size(), QSize(540, 720));
    EXPECT_LE(distance(turned.pixel(10, 10), qRgb(0, 0, 255)), 2);

    // A frame the view still holds is never written over by the next step.
    const QImage held = renderer.render(state, QSize(1280, 720));
    // copy() takes the pixels along. A plain QImage copy would share them with the held frame and
    // could change together with it, hiding the very overwriting this looks for.
    const QImage heldCopy = held.copy();
    state.tune.brightness = -1;
    const QImage darker = renderer.render(state, QSize(1280, 720));
    EXPECT_EQ(held, heldCopy);
    // Taken near the right edge, where the right turn has put the red quarter. In the blue top
    // left corner red is already 0 and could not fall.
    EXPECT_LT(qRed(darker.pixel(530, 10)), qRed(held.pixel(530, 10)));
    state.tune = {};

    // Strokes and texts show as soon as they change, however the photo was cached.
    const QImage before = renderer.render(state, QSize(1280, 720));
    // At the preview's scale of 0.18 a width of 60 is still about 11 pixels, enough to leave
    // clearly black pixels to find.
    Stroke wide = blackMark(QPointF(2000, 1500));
    wide.style.width = 60;
    state.strokes.append(wide);
    const auto mark = darkCentre(renderer.render(state, QSize(1280, 720)));
    ASSERT_TRUE(mark);
    // The turn takes (x, y) to (3000 − y, x), and the scale of 0.18 then puts the mark at (270,
    // 360).
    EXPECT_NEAR(mark->x(), 540 - 1500 * 0.18, 1.5);
    EXPECT_NEAR(mark->y(), 2000 * 0.18, 1.5);
    state.strokes.clear();
    // Equal to the last pixel, so the stroke was not painted into anything the renderer keeps.
    EXPECT_EQ(renderer.render(state, QSize(1280, 720)), before);

    const QImage thumb = renderer.filterThumbnail(state, QStringLiteral("Sepia"), QSize(96, 96));
    // The thumbnail follows the turned geometry: 3 to 4 in a 96 square is 72 × 96.
    EXPECT_EQ(thumb.size(), QSize(72, 96));
    // White has equal channels, so red standing above blue has to come from the Sepia look. The
    // name is passed in, while the state's own filter is empty.
    EXPECT_GT(qRed(thumb.pixel(10, 80)),
              qBlue(thumb.pixel(10, 80)) + 10); // the white quarter, toned
}

TEST(RendererTest, ThePreviewShowsWhatTheExportWillBe)
{
    const QSize source(800, 600);
    const QImage photo = quarters(source);
    EditState state;
    // Colour changes, a look, a crop, a turn, a stroke and a text are all set at once, so a
    // difference in the order they are applied can show too.
    state.tune = {0.2, 0.3, -0.2, 0.1, 0.4};
    state.filter = QStringLiteral("Fade");
    state.geometry = PictureGeometry{QRectF(0.1, 0.1, 0.8, 0.75)}.turnedLeft();
    Stroke stroke;
    stroke.path = smoothFreehand(QList<QPointF>{{100, 100}, {300, 250}, {500, 120}});
    // Partly transparent, so the photo shows through and the blending itself is compared.
    stroke.style.color = QColor(20, 200, 220, 160);
    stroke.style.width = 30;
    state.strokes.append(stroke);
    TextLayer layer;
    layer.text = QStringLiteral("Preview");
    layer.backgroundMode = TextBackgroundMode::backgroundAndColor;
    layer.background = Qt::black;
    layer.center = QPointF(0.6, 0.6);
    layer.rotation = 20;
    state.texts.append(layer);

    PictureRenderer renderer(photo);
    // The crop is 640 × 450 source pixels, turned to 450 × 640. Asking the preview for this same
    // size keeps both results at one scale, so they can be compared pixel by pixel.
    const QSize size = state.geometry.outputSize(source);
    const QImage preview = renderer.render(state, size);
    const QImage exported = renderEdit(photo, source, state, size);
    // Has to stop the test on a mismatch, because the loops read both pictures at the same
    // coordinates.
    ASSERT_EQ(preview.size(), exported.size());
    int worst = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            worst = std::max(worst, distance(preview.pixel(x, y), exported.pixel(x, y)));
    // Painting the overlays on a layer first rounds the half-covered edge
    // pixels a little differently; nothing else may differ.
    EXPECT_LE(worst, 3);
}

} // namespace
} // namespace image_editor
