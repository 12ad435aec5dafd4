/*
 * Checks how a picture is placed in a view by a scale and an offset: fitting it, zooming about a
 * point and dragging it. Each operation returns a new ViewTransform and takes both sizes, because
 * the result is clamped to them. The tests start from the fitted state and, where the picture has
 * to overflow the view, go on to actualSize first.
 */
#include <gtest/gtest.h>

#include "image_editor/ui/view_transform.h"

namespace image_editor {
namespace {

// Height decides the fit with these sizes: the width would allow (1032 − 32) / 4000 = 0.25, the
// height allows 0.2.
const QSizeF kPicture(4000, 3000);
const QSizeF kView(1032, 632);

TEST(ViewTransform, FittingCentresTheWholePictureInsideTheMargin)
{
    const ViewTransform t = ViewTransform::fitted(kPicture, kView);
    EXPECT_DOUBLE_EQ(t.scale, 0.2); // (632 − 2 × 16) / 3000
    const QRectF shown = t.pictureRect(kPicture);
    EXPECT_DOUBLE_EQ(shown.center().x(), kView.width() / 2);
    EXPECT_DOUBLE_EQ(shown.center().y(), kView.height() / 2);
    EXPECT_DOUBLE_EQ(shown.top(), ViewTransform::kFitMargin);
}

TEST(ViewTransform, ZoomKeepsThePointUnderTheAnchor)
{
    // At one to one the picture overflows the view every way, so nothing is clamped.
    const ViewTransform start = ViewTransform::fitted(kPicture, kView).actualSize(kPicture, kView);
    struct Case
    {
        QPointF anchor;
        double factor;
    };
    for (const Case& c : {Case{{300, 200}, 2.0}, Case{{900, 500}, 3.5}, Case{{516, 316}, 0.8}}) {
        SCOPED_TRACE(testing::Message() << c.anchor.x() << "," << c.anchor.y() << " ×" << c.factor);
        // For the first anchor the start offset is 516 − 2000 = −1484, so x = 300 lies over
        // picture column 1784 before and after the zoom.
        const QPointF under = start.toPicture(c.anchor);
        const ViewTransform zoomed = start.zoomedAt(c.anchor, c.factor, kPicture, kView);
        EXPECT_NEAR(zoomed.scale, start.scale * c.factor, 1e-12);
        const QPointF after = zoomed.toPicture(c.anchor);
        EXPECT_NEAR(after.x(), under.x(), 1e-6);
        EXPECT_NEAR(after.y(), under.y(), 1e-6);
    }
    // Zooming out until the picture is smaller than the view centres it instead.
    const ViewTransform small = start.zoomedAt({100, 100}, 0.1, kPicture, kView);
    EXPECT_DOUBLE_EQ(small.pictureRect(kPicture).center().x(), kView.width() / 2);
}

TEST(ViewTransform, ZoomStopsAtItsLimitsAndActualSizeIsOnePixelPerPixel)
{
    const ViewTransform fitted = ViewTransform::fitted(kPicture, kView);
    EXPECT_DOUBLE_EQ(fitted.zoomedAt({10, 10}, 1e6, kPicture, kView).scale,
                     ViewTransform::kMaxScale);
    // The lower limit follows the fitted scale, while the upper one is a fixed scale.
    EXPECT_DOUBLE_EQ(fitted.zoomedAt({10, 10}, 1e-6, kPicture, kView).scale,
                     fitted.scale * ViewTransform::kMinFitFraction);
    const ViewTransform actual = fitted.actualSize(kPicture, kView);
    EXPECT_DOUBLE_EQ(actual.scale, 1.0);
    // What was in the middle of the view stays there.
    const QPointF middle(kView.width() / 2, kView.height() / 2);
    EXPECT_NEAR(actual.toPicture(middle).x(), fitted.toPicture(middle).x(), 1e-6);
}

TEST(ViewTransform, PanningNeverOpensABandBesideALargePicture)
{
    ViewTransform t = ViewTransform::fitted(kPicture, kView).actualSize(kPicture, kView);
    const ViewTransform left = t.panned({5000, 0}, kPicture, kView);
    EXPECT_DOUBLE_EQ(left.offset.x(), 0.0);
    const ViewTransform right = t.panned({-50000, -50000}, kPicture, kView);
    // The right edge stops at the view's right edge: 1032 − 4000 = −2968, and likewise 632 − 3000
    // = −2368 downwards.
    EXPECT_DOUBLE_EQ(right.offset.x(), kView.width() - kPicture.width());
    EXPECT_DOUBLE_EQ(right.offset.y(), kView.height() - kPicture.height());
    // A picture smaller than the view stays centred whatever the drag.
    const ViewTransform small =
        ViewTransform::fitted(kPicture, kView).panned({300, -200}, kPicture, kView);
    EXPECT_EQ(small, ViewTransform::fitted(kPicture, kView));
}

} // namespace
} // namespace image_editor
