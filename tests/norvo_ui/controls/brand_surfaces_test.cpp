/*
 * Checks painted controls by sampling pixels and comparing them with theme and brand colours,
 * within a tolerance for blending and rounding. The neon icon is drawn straight into an image,
 * while the badge and the bevel sit in a Backdrop that is captured as a whole, so their sample
 * points come from the widget's geometry inside that host. The fixture loads the symbol font
 * first, because the icons are drawn from it.
 */
#include <gtest/gtest.h>

#include "controls_support.h"
#include "norvo_ui/controls/neon_icon.h"
#include "norvo_ui/controls/norvo_badge.h"
#include "norvo_ui/controls/norvo_bevel.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/norvo_colors.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {
namespace {

using test::Backdrop;
using test::describe;
using test::near;
using test::over;
using test::snapshot;

class BrandSurfacesTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(test::loadSymbolFont()); }
};

TEST_F(BrandSurfacesTest, NeonIconKeepsTheSymbolsShapeAndTakesTheGradient)
{
    const int size = 48;
    const QImage neon = NeonIcon::image(QStringLiteral("folder"), size, 1.0).convertToFormat(QImage::Format_ARGB32);
    // The same symbol in plain white serves as the mask: the gradient may change the colour of a
    // pixel but not its alpha. The ratio of 1.0 gives one image pixel per unit, so the loops up to
    // size cover the picture.
    const QImage white = IconFont::pixmap(QStringLiteral("folder"), Qt::white, size, 1.0)
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(neon.size(), white.size());
    int inked = 0;
    QColor firstInk, lastInk;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QColor n = neon.pixelColor(x, y);
            ASSERT_LE(std::abs(n.alpha() - white.pixelColor(x, y).alpha()), 1) << x << "," << y;
            // Only solid pixels count as ink, since the colour of a soft edge is less exact at low
            // alpha.
            if (n.alpha() == 255) {
                if (!firstInk.isValid())
                    firstInk = n;
                lastInk = n;
                ++inked;
            }
        }
    }
    // Two blank images would match in alpha everywhere, so this guards against an empty pass. It
    // also makes sure that firstInk and lastInk were set.
    ASSERT_GT(inked, 100) << "the symbol drew nothing";
    // Scanning rows top to bottom, the first solid pixel lies near the lavender corner, the last near the peach one.
    EXPECT_TRUE(near(firstInk, QColor::fromRgba(NorvoColors::kLavender), 60)) << describe(firstInk).toStdString();
    EXPECT_TRUE(near(lastInk, QColor::fromRgba(NorvoColors::kPeach), 60)) << describe(lastInk).toStdString();
    EXPECT_EQ(neon.pixelColor(0, 0).alpha(), 0);
}

TEST_F(BrandSurfacesTest, BadgeShowsAGradientRingAndAnAlertDotOnlyWhenAsked)
{
    auto* badge = new NorvoBadge(QStringLiteral("folder"));
    Backdrop host(badge);
    const Theme theme = ThemeController::current();
    QImage image = snapshot(&host);
    const QRect circle = badge->geometry();
    ASSERT_EQ(circle.size(), QSize(38, 38));
    // The ring's top pixel lies a quarter along the diagonal gradient: lavender turning orchid, at 85 %.
    const QColor ring = image.pixelColor(circle.left() + 19, circle.top());
    // The pixel's centre is at (19.5, 0.5) in a circle of 38 x 38, so it lies 20 / 76 = 0.263
    // along the diagonal. Dividing by 0.55, where the gradient reaches orchid, gives about 0.48 of
    // the way from lavender.
    QColor brand = NorvoTint::lerp(QColor::fromRgba(NorvoColors::kLavender), QColor::fromRgba(NorvoColors::kOrchid),
                                   (19.5 + 0.5) / 76 / 0.55);
    brand.setAlphaF(0.85f);
    EXPECT_TRUE(near(ring, over(brand, theme.scheme.surface), 12)) << describe(ring).toStdString();
    // Five pixels in from the left edge is past the ring, where the plain fill shows.
    const QColor inner = image.pixelColor(circle.left() + 5, circle.center().y());
    EXPECT_TRUE(near(inner, theme.scheme.surfaceContainerLowest)) << describe(inner).toStdString();
    // QRect::right() is left + width - 1, so this point is 32 across and 6 down. It is tested
    // before and after the dot is switched on.
    const QPoint dotCentre(circle.right() - 5, circle.top() + 6);
    EXPECT_FALSE(near(image.pixelColor(dotCentre), theme.scheme.error, 20));

    badge->setAlertDot(true);
    // The image is a copy, so the change needs a new snapshot.
    image = snapshot(&host);
    EXPECT_TRUE(near(image.pixelColor(dotCentre), theme.scheme.error, 6))
        << describe(image.pixelColor(dotCentre)).toStdString();
}

TEST_F(BrandSurfacesTest, BevelHasABrandRimATopLitSheenAndAShadowBelow)
{
    auto* content = new QWidget;
    content->setFixedSize(200, 120);
    auto* bevel = new NorvoBevel(content);
    Backdrop host(bevel, 0);
    const QImage image = snapshot(&host);
    const ColorScheme scheme = ThemeController::current().scheme;
    // The card's rectangle is in the bevel's own coordinates and is moved by the bevel's position
    // to match the host image. It is one pixel larger than the content on each side: 200 x 120
    // becomes 202 x 122.
    const QRect card = bevel->cardRect().toRect().translated(bevel->pos());
    ASSERT_EQ(card.size(), QSize(202, 122));

    // Two pixels inside the edge, to miss the rim.
    const QColor top = image.pixelColor(card.center().x(), card.top() + 2);
    const QColor middle = image.pixelColor(card.center().x(), card.top() + 60);
    const QColor bottom = image.pixelColor(card.center().x(), card.bottom() - 2);
    // Light theme: three quarters white at the top, plain surface-container-low past a third, a touch darker at the foot.
    QColor white(Qt::white);
    white.setAlphaF(0.75f);
    EXPECT_TRUE(near(top, NorvoTint::alphaBlend(white, scheme.surfaceContainerLow), 6)) << describe(top).toStdString();
    EXPECT_TRUE(near(middle, scheme.surfaceContainerLow, 4)) << describe(middle).toStdString();
    EXPECT_LT(test::lightness(bottom), test::lightness(middle));

    // The rim: the brand gradient at 24 % over what lies behind the card.
    const QColor rim = image.pixelColor(card.left(), card.center().y());
    // Only the tint is checked here: the rim must be redder than it is green.
    EXPECT_GT(rim.red(), rim.green()) << describe(rim).toStdString();

    const QColor shadow = image.pixelColor(card.center().x(), card.bottom() + 3);
    EXPECT_LT(test::lightness(shadow), test::lightness(scheme.surface) - 6) << describe(shadow).toStdString();
    // The shadow must have faded out by the last row of the image.
    const QColor clear = image.pixelColor(card.center().x(), image.height() - 1);
    EXPECT_TRUE(near(clear, scheme.surface, 4)) << describe(clear).toStdString();
}

} // namespace
} // namespace norvo
