/*
 * Checks the colour code from the bottom up: conversion between sRGB and lightness, chroma and
 * hue, then tonal palettes, then whole schemes built from a seed. Produced colours are measured by
 * passing them back through lchOf, so the later tests rest on the first one, which holds lchOf to
 * reference values. The ColorSchemeTest cases run once for each brightness on a scheme made from
 * the app's seed. Tolerances leave room for the rounding to 8-bit channels.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "norvo_ui/theme/app_theme.h"
#include "norvo_ui/theme/color_scheme.h"
#include "norvo_ui/theme/tonal_palette.h"

namespace norvo {
namespace {

// Takes the shorter way round the hue circle, so 350 and 10 are 20 apart: d is 340, and 360 - 340
// is smaller. The fmod lets an argument run past 360, as with 5 and 366, which are 1 apart.
double hueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

TEST(TonalPaletteTest, LchOfKnownColours)
{
    struct Case
    {
        QRgb rgb;
        double l, c, h;
    };
    // Reference values of the CIE formulas with the D65 white.
    const Case cases[] = {
        {0xFFFFFFFF, 100.0, 0.0, -1},      {0xFF000000, 0.0, 0.0, -1},
        {0xFFFF0000, 53.24, 104.55, 40.0}, {0xFF0000FF, 32.30, 133.81, 306.29},
        {0xFF808080, 53.59, 0.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QColor::fromRgb(c.rgb).name().toStdString());
        const Lch lch = lchOf(c.rgb);
        EXPECT_NEAR(lch.l, c.l, 0.05);
        EXPECT_NEAR(lch.c, c.c, 0.1);
        // The rows with -1 are white, black and grey. At zero chroma the hue angle is only
        // rounding noise, so it is not compared.
        if (c.h >= 0)
            EXPECT_NEAR(lch.h, c.h, 0.1);
    }
}

TEST(TonalPaletteTest, OutOfGamutKeepsToneAndHueAndTakesTheHighestChromaThatFits)
{
    const Lch cases[] = {{40, 200, 280}, {70, 150, 140}, {90, 120, 30}, {20, 90, 200}};
    for (const Lch& wanted : cases) {
        SCOPED_TRACE(testing::Message() << wanted.l << "/" << wanted.c << "/" << wanted.h);
        // Precondition for the checks below: a colour that already fits would keep its chroma, and
        // the demand for a lower one would be wrong.
        ASSERT_FALSE(inSrgbGamut(wanted));
        // The round trip shows which colour was really chosen. For {40, 200, 280} it must come
        // back near tone 40 and hue 280 with chroma below 200, and adding 2 to that chroma must
        // leave the gamut.
        const Lch got = lchOf(srgbOf(wanted));
        EXPECT_NEAR(got.l, wanted.l, 0.5);
        EXPECT_LT(hueDistance(got.h, wanted.h), 2.0);
        EXPECT_LT(got.c, wanted.c);
        // Maximal: a little more chroma at the same tone and hue leaves sRGB.
        EXPECT_FALSE(inSrgbGamut({wanted.l, got.c + 2.0, wanted.h}));
    }
    // Colours that fit come back unchanged apart from 8-bit rounding.
    const Lch inside{60, 20, 100};
    ASSERT_TRUE(inSrgbGamut(inside));
    const Lch got = lchOf(srgbOf(inside));
    // Only the loss from 8-bit rounding is allowed here, so a mapping that also trimmed colours
    // inside the gamut would fail.
    EXPECT_NEAR(got.c, inside.c, 0.6);
}

TEST(TonalPaletteTest, TonesRiseMonotonicallyAndMatchLStar)
{
    const TonalPalette palettes[] = {TonalPalette(280, 90), TonalPalette(25, 84),
                                     TonalPalette(140, 4), TonalPalette(60, 24)};
    for (const TonalPalette& palette : palettes) {
        SCOPED_TRACE(testing::Message() << "hue " << palette.hue());
        // Lies below the lowest tone, so black at tone 0 passes the strictly rising check too.
        double previous = -1;
        // Neighbouring samples are 5 apart and each may be off by 0.5, so tones within tolerance
        // still rise by at least 4.
        for (int tone = 0; tone <= 100; tone += 5) {
            const double l = lchOf(palette.tone(tone).rgb()).l;
            EXPECT_NEAR(l, tone, 0.5) << "tone " << tone;
            EXPECT_GT(l, previous) << "tone " << tone;
            previous = l;
        }
    }
}

// Fixture holding the scheme of the app's seed in the brightness given as the test parameter.
// GetParam() may be used in the member initialiser because GoogleTest sets the parameter before it
// constructs the fixture.
class ColorSchemeTest : public testing::TestWithParam<Brightness>
{
protected:
    ColorScheme scheme = ColorScheme::fromSeed(AppTheme::kSeed, GetParam());
    bool light() const { return GetParam() == Brightness::light; }
};

TEST_P(ColorSchemeTest, EveryRoleSitsAtItsToneDespiteGamutMapping)
{
    // The expected tones come from the scheme's own role table, so a role added there is covered
    // without a change here.
    for (const ColorScheme::Role& role : ColorScheme::roles()) {
        SCOPED_TRACE(role.name);
        const int tone = light() ? role.lightTone : role.darkTone;
        const QColor colour = scheme.*role.member;
        EXPECT_TRUE(colour.isValid());
        EXPECT_EQ(colour.alpha(), 255);
        EXPECT_NEAR(lchOf(colour.rgb()).l, tone, 0.5);
    }
}

// Writes the expected tones out instead of reading them from roles(), so an accidental edit to
// that table shows up here. Primary and inversePrimary mirror each other, for example: 40 and 80
// in light, 80 and 40 in dark.
TEST_P(ColorSchemeTest, KeyRolesTakeTheStandardTones)
{
    struct Case
    {
        const char* name;
        QColor ColorScheme::*member;
        int light, dark;
    };
    const Case cases[] = {
        {"primary", &ColorScheme::primary, 40, 80},
        {"onPrimary", &ColorScheme::onPrimary, 100, 20},
        {"primaryContainer", &ColorScheme::primaryContainer, 90, 30},
        {"error", &ColorScheme::error, 40, 80},
        {"surface", &ColorScheme::surface, 98, 6},
        {"surfaceContainerLow", &ColorScheme::surfaceContainerLow, 96, 10},
        {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, 90, 22},
        {"onSurface", &ColorScheme::onSurface, 10, 90},
        {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 30, 80},
        {"outlineVariant", &ColorScheme::outlineVariant, 80, 30},
        {"inverseSurface", &ColorScheme::inverseSurface, 20, 90},
        {"inversePrimary", &ColorScheme::inversePrimary, 80, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(lchOf((scheme.*c.member).rgb()).l, light() ? c.light : c.dark, 0.5);
    }
}

TEST_P(ColorSchemeTest, PalettesTakeTheirHuesAndChromas)
{
    const Lch seed = lchOf(AppTheme::kSeed);
    // Built as light whichever brightness the test parameter has, because the chroma checks below
    // need the tone 40 colours.
    const ColorScheme lightScheme = ColorScheme::fromSeed(AppTheme::kSeed, Brightness::light);
    // Tone 40 colours, where each palette's chroma fits in sRGB.
    const Lch primary = lchOf(lightScheme.primary.rgb());
    const Lch secondary = lchOf(lightScheme.secondary.rgb());
    const Lch tertiary = lchOf(lightScheme.tertiary.rgb());
    const Lch error = lchOf(lightScheme.error.rgb());
    EXPECT_LT(hueDistance(primary.h, seed.h), 2.0);
    // A calm primary: selections and containers drawn from it sit with the
    // surfaces instead of glaring, in both brightnesses.
    EXPECT_NEAR(primary.c, 36.0, 1.5);
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        const ColorScheme s = ColorScheme::fromSeed(AppTheme::kSeed, b);
        // An upper bound only, the target of 36 plus the 1.5 of tolerance used above: at the
        // container tones, 90 in light and 30 in dark, gamut mapping may lower the chroma.
        EXPECT_LE(lchOf(s.primaryContainer.rgb()).c, 37.5);
        EXPECT_LT(hueDistance(lchOf(s.primaryContainer.rgb()).h, seed.h), 3.0);
    }
    // The hue tolerance is wider than for primary because at a chroma near 16 one 8-bit step turns
    // the hue further than at 36.
    EXPECT_LT(hueDistance(secondary.h, seed.h), 4.0);
    EXPECT_NEAR(secondary.c, 16.0, 1.5);
    // The sum may pass 360, which hueDistance wraps: a seed hue of 310 would give 370, the same as
    // 10.
    EXPECT_LT(hueDistance(tertiary.h, seed.h + 60.0), 4.0);
    EXPECT_NEAR(tertiary.c, 24.0, 1.5);
    // Compared with a fixed hue, not with the seed's.
    EXPECT_LT(hueDistance(error.h, 25.0), 3.0);
    EXPECT_NEAR(lchOf(lightScheme.surfaceVariant.rgb()).c, 8.0, 1.5);
}

TEST_P(ColorSchemeTest, ContentOnItsContainerIsLegible)
{
    using S = ColorScheme;
    // Each pair is a background role and the content drawn on it. Member pointers let one table
    // serve the scheme of either brightness.
    const std::pair<QColor S::*, QColor S::*> pairs[] = {
        {&S::primary, &S::onPrimary},
        {&S::primaryContainer, &S::onPrimaryContainer},
        {&S::secondary, &S::onSecondary},
        {&S::secondaryContainer, &S::onSecondaryContainer},
        {&S::tertiary, &S::onTertiary},
        {&S::tertiaryContainer, &S::onTertiaryContainer},
        {&S::error, &S::onError},
        {&S::errorContainer, &S::onErrorContainer},
        {&S::surface, &S::onSurface},
        {&S::surfaceContainerLow, &S::onSurface},
        {&S::surfaceContainerHighest, &S::onSurface},
        {&S::surface, &S::onSurfaceVariant},
        {&S::surfaceContainerLow, &S::onSurfaceVariant},
        {&S::background, &S::onBackground},
        {&S::inverseSurface, &S::onInverseSurface},
    };
    for (const auto& [back, fore] : pairs) {
        const double ratio = contrastRatio(scheme.*back, scheme.*fore);
        // 4.5 to 1 is the WCAG AA minimum for text of normal size.
        EXPECT_GE(ratio, 4.5) << (scheme.*back).name().toStdString() << " vs "
                              << (scheme.*fore).name().toStdString();
    }
}

TEST_P(ColorSchemeTest, SurfacesStepAwayFromTheSurfaceInOrder)
{
    const QColor ladder[] = {scheme.surfaceContainerLowest, scheme.surfaceContainerLow,
                             scheme.surfaceContainer, scheme.surfaceContainerHigh,
                             scheme.surfaceContainerHighest};
    // Starts at 1 because each surface is compared with the one before it. The comparison is
    // strict, so two equal steps fail as well.
    for (size_t i = 1; i < std::size(ladder); ++i) {
        const double before = lchOf(ladder[i - 1].rgb()).l;
        const double after = lchOf(ladder[i].rgb()).l;
        // Light containers darken as they rise; dark ones lighten.
        if (light())
            EXPECT_LT(after, before) << i;
        else
            EXPECT_GT(after, before) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Brightnesses, ColorSchemeTest,
                         testing::Values(Brightness::light, Brightness::dark),
                         [](const testing::TestParamInfo<Brightness>& info) {
                             // Becomes the suffix of the test name, as in
                             // KeyRolesTakeTheStandardTones/Light. GoogleTest requires these
                             // suffixes to be unique and made of letters, digits or underscores.
                             return info.param == Brightness::light ? "Light" : "Dark";
                         });

TEST(ColorSchemeSeedTest, AnotherSeedGivesAnotherScheme)
{
    const QRgb green = 0xFF2E7D32;
    const ColorScheme scheme = ColorScheme::fromSeed(green, Brightness::light);
    const ColorScheme ours = ColorScheme::fromSeed(AppTheme::kSeed, Brightness::light);
    EXPECT_LT(hueDistance(lchOf(scheme.primary.rgb()).h, lchOf(green).h), 2.0);
    EXPECT_NE(scheme.primary, ours.primary);
    // Surfaces sit at the same tone whatever the seed, so a difference here means that the seed
    // tints the neutral colours as well.
    EXPECT_NE(scheme.surface, ours.surface);
    // The error red does not follow the seed.
    EXPECT_LT(hueDistance(lchOf(scheme.error.rgb()).h, lchOf(ours.error.rgb()).h), 1.0);
}

} // namespace
} // namespace norvo
