/*
 * Checks how a colour is turned into ink and into a fill for each theme. One set of sample colours
 * runs through the tests, and each result is compared with the formula worked out here or with the
 * source-over helper from pixels.h.
 */
#include <gtest/gtest.h>

#include "norvo_ui/theme/app_theme.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "pixels.h"

namespace norvo {
namespace {

using test::near;

std::vector<QColor> sampleColours(const Theme& theme)
{
    const QColor onSurface = theme.scheme.onSurface;
    // The samples include a half-transparent colour, a fully transparent one and one held as HSV.
    // Adding 1 needs an on-surface red below 255, as 256 is not a valid channel.
    return {QColor(Qt::white), QColor(Qt::black), QColor(0xFF, 0xC1, 0x07),
            QColor(0x4C, 0xAF, 0x50, 0x80), QColor(0, 0, 0, 0), theme.scheme.primary,
            // One 8-bit step from on-surface: an 8-bit mix would round back to it.
            QColor(onSurface.red() + 1, onSurface.green(), onSurface.blue()),
            QColor::fromHsv(200, 255, 255)};
}

TEST(NorvoTintTest, InkIsTheColourItselfOnTheDarkTheme)
{
    const Theme dark = AppTheme::dark();
    for (const QColor& colour : sampleColours(dark)) {
        SCOPED_TRACE(colour.name(QColor::HexArgb).toStdString());
        // QColor equality also compares the colour model, so the HSV sample must come back as HSV.
        EXPECT_EQ(NorvoTint::inkOn(dark, colour), colour);
    }
}

TEST(NorvoTintTest, InkMovesFifteenPercentTowardsOnSurfaceOnTheLightTheme)
{
    const Theme light = AppTheme::light();
    const QColor onSurface = light.scheme.onSurface;
    for (const QColor& colour : sampleColours(light)) {
        SCOPED_TRACE(colour.name(QColor::HexArgb).toStdString());
        const QColor ink = NorvoTint::inkOn(light, colour);
        EXPECT_NE(ink, colour);
        const QColor c = colour.toRgb();
        // The tolerance is finer than one 8-bit step (about 0.0039), so a result rounded to 8 bits
        // can fail.
        EXPECT_NEAR(ink.redF(), c.redF() + (onSurface.redF() - c.redF()) * 0.15, 1e-3);
        EXPECT_NEAR(ink.greenF(), c.greenF() + (onSurface.greenF() - c.greenF()) * 0.15, 1e-3);
        EXPECT_NEAR(ink.blueF(), c.blueF() + (onSurface.blueF() - c.blueF()) * 0.15, 1e-3);
        // Alpha moves towards 1 by the same share: a fully transparent colour ends at 0.15.
        EXPECT_NEAR(ink.alphaF(), c.alphaF() + (1.0 - c.alphaF()) * 0.15, 1e-3);
    }
    // Mixing on-surface with itself must leave it exactly as it was.
    EXPECT_EQ(NorvoTint::inkOn(light, onSurface), onSurface);
}

TEST(NorvoTintTest, FillIsTheColourAtItsOpacityOverTheSurfaceAndAlwaysOpaque)
{
    for (const Theme& theme : {AppTheme::light(), AppTheme::dark()}) {
        const qreal opacity = theme.isDark() ? 0.28 : 0.16;
        for (const QColor& colour : sampleColours(theme)) {
            SCOPED_TRACE(testing::Message() << (theme.isDark() ? "dark " : "light ")
                                            << colour.name(QColor::HexArgb).toStdString());
            const QColor fill = NorvoTint::fillOn(theme, colour);
            EXPECT_EQ(fill.alpha(), 255);
            QColor atOpacity = colour.toRgb();
            // Replaces the sample's alpha instead of scaling it: the 0x80 sample is laid on at
            // 0.16 in the light theme, not at about 0.08.
            atOpacity.setAlphaF(static_cast<float>(opacity));
            EXPECT_TRUE(near(fill, test::over(atOpacity, theme.scheme.surface), 1))
                << test::describe(fill).toStdString();
        }
        // The colour's own alpha plays no part.
        EXPECT_EQ(NorvoTint::fillOn(theme, QColor(10, 200, 30, 0)),
                  NorvoTint::fillOn(theme, QColor(10, 200, 30, 255)));
    }
}

} // namespace
} // namespace norvo
