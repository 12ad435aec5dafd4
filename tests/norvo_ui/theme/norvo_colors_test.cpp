/*
 * Checks the three-stop gradient first as numbers, then as paint. The stops are compared over a
 * range of opacities; after that the object-relative gradient and the one laid over a rectangle
 * are drawn into images, where the corner pixels must show the end colours.
 */
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "norvo_ui/theme/norvo_colors.h"
#include "pixels.h"

namespace norvo {
namespace {

using test::near;

TEST(NorvoColorsTest, StopsTakeTheOpacityInPlaceOfTheirAlpha)
{
    struct Case
    {
        qreal opacity;
        int alpha;
    };
    // Alpha is opacity times 255, as in 0.14 * 255 = 35.7, so 36. Opacities outside 0 to 1 are
    // clamped: 3.0 gives 255 and -1.0 gives 0.
    const Case cases[] = {{0.0, 0},   {0.14, 36}, {0.24, 61}, {0.85, 217},
                          {1.0, 255}, {3.0, 255}, {-1.0, 0}};
    const QRgb colours[] = {0xFF9585F2, 0xFFD67FE6, 0xFFEDBB86};
    const qreal positions[] = {0.0, 0.55, 1.0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opacity);
        const QGradientStops stops = NorvoColors::softStops(c.opacity);
        ASSERT_EQ(stops.size(), 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(stops[i].first, positions[i]);
            // rgb() leaves the alpha out, so colour and opacity are checked apart.
            EXPECT_EQ(stops[i].second.rgb(), QColor::fromRgba(colours[i]).rgb());
            EXPECT_NEAR(stops[i].second.alpha(), c.alpha, 1);
        }
    }
    EXPECT_EQ(NorvoColors::accent(), QColor::fromRgba(0xFFD67FE6));
}

TEST(NorvoColorsTest, GradientRunsFromTopLeftToBottomRight)
{
    const QLinearGradient relative = NorvoColors::soft(0.5);
    EXPECT_EQ(relative.coordinateMode(), QGradient::ObjectBoundingMode);
    EXPECT_EQ(relative.start(), QPointF(0, 0));
    EXPECT_EQ(relative.finalStop(), QPointF(1, 1));
    EXPECT_EQ(NorvoColors::neon().stops(), NorvoColors::softStops(1.0));

    const QRectF rect(10, 20, 100, 60);
    const QLinearGradient over = NorvoColors::softOver(rect, 1.0);
    EXPECT_EQ(over.start(), rect.topLeft());
    // QRectF gives the true corner, (110, 80); an integer QRect would give one less each way.
    EXPECT_EQ(over.finalStop(), rect.bottomRight());
    EXPECT_EQ(NorvoColors::neonOver(rect).stops(), over.stops());

    // Painted, the corners show the end colours and the object-bounding form
    // matches the one laid over the rectangle.
    for (const QLinearGradient& gradient : {over, NorvoColors::soft(1.0)}) {
        QImage image(120, 100, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.fillRect(rect, gradient);
        painter.end();
        // The rectangle covers columns 10 to 109 and rows 20 to 79, so these are its first and
        // last pixels. Their centres lie slightly inside the gradient's ends, hence the tolerance.
        EXPECT_TRUE(near(image.pixelColor(10, 20), QColor::fromRgb(0xFF9585F2), 3));
        EXPECT_TRUE(near(image.pixelColor(109, 79), QColor::fromRgb(0xFFEDBB86), 3));
    }

    QImage clear(40, 40, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    QPainter painter(&clear);
    painter.fillRect(clear.rect(), NorvoColors::soft(0.0));
    painter.end();
    EXPECT_EQ(clear.pixelColor(20, 20).alpha(), 0);
}

} // namespace
} // namespace norvo
