/*
 * Pins the values of the light and dark themes: their seed-derived colours, the type scale and the
 * look of input fields. Each test builds what it needs from AppTheme's static functions, so no
 * test depends on another. In the table-driven tests the checks are non-fatal and the loop runs on
 * past a mismatch, so SCOPED_TRACE names the failing row.
 */
#include <gtest/gtest.h>

#include "norvo_ui/theme/app_theme.h"

namespace norvo {
namespace {

TEST(AppThemeTest, LightAndDarkAreTheSeedSchemeOfTheirBrightness)
{
    const Theme light = AppTheme::light();
    const Theme dark = AppTheme::dark();
    EXPECT_EQ(light.brightness, Brightness::light);
    EXPECT_EQ(dark.brightness, Brightness::dark);
    EXPECT_FALSE(light.isDark());
    EXPECT_TRUE(dark.isDark());
    // The seed is spelled out instead of read from AppTheme::kSeed, so a theme built from another
    // seed fails here.
    EXPECT_EQ(light.scheme, ColorScheme::fromSeed(0xFF3D5AFE, Brightness::light));
    EXPECT_EQ(dark.scheme, ColorScheme::fromSeed(0xFF3D5AFE, Brightness::dark));
    // Guards against fromSeed ignoring its brightness, which the two equality checks above would
    // not notice.
    EXPECT_NE(light.scheme.surface, dark.scheme.surface);
    EXPECT_EQ(light.text, dark.text);
}

TEST(AppThemeTest, EveryTextStyleHasItsSizeLineHeightAndWeight)
{
    const TypeScale& t = AppTheme::light().text;
    struct Case
    {
        const char* name;
        // Refers into t instead of copying, so the rows must not outlive it.
        const TextStyle& style;
        int size, lineHeight;
        QFont::Weight weight;
    };
    const Case cases[] = {
        {"displayLarge", t.displayLarge, 57, 64, QFont::Normal},
        {"headlineSmall", t.headlineSmall, 24, 32, QFont::Normal},
        {"titleLarge", t.titleLarge, 22, 28, QFont::Normal},
        {"titleMedium", t.titleMedium, 16, 24, QFont::Medium},
        {"titleSmall", t.titleSmall, 14, 20, QFont::Medium},
        {"bodyLarge", t.bodyLarge, 16, 24, QFont::Normal},
        {"bodyMedium", t.bodyMedium, 14, 20, QFont::Normal},
        {"bodySmall", t.bodySmall, 12, 16, QFont::Normal},
        {"labelLarge", t.labelLarge, 14, 20, QFont::Medium},
        {"labelMedium", t.labelMedium, 12, 16, QFont::Medium},
        {"labelSmall", t.labelSmall, 11, 16, QFont::Medium},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.style.family, QStringLiteral("Roboto"));
        EXPECT_EQ(c.style.pixelSize, c.size);
        EXPECT_EQ(c.style.lineHeight, c.lineHeight);
        EXPECT_EQ(c.style.weight, c.weight);
        // Bold is none of the weights in the table, so a withWeight that ignored its argument
        // would fail, while size and family must carry over unchanged.
        const QFont font = c.style.withWeight(QFont::Bold).font();
        EXPECT_EQ(font.pixelSize(), c.size);
        EXPECT_EQ(font.weight(), QFont::Bold);
        EXPECT_EQ(font.family(), QStringLiteral("Roboto"));
    }
}

TEST(AppThemeTest, FieldLookTakesItsRoles)
{
    const ColorScheme s = AppTheme::dark().scheme;
    const FieldTheme field = AppTheme::fieldTheme(s);
    EXPECT_EQ(field.fill, s.surfaceContainerLow);
    EXPECT_EQ(field.contentPadding, QMargins(16, 12, 16, 12));
    EXPECT_EQ(field.labelColour, s.primary);
    // rgb() drops the alpha, so the base colour is compared here and the transparency separately.
    // The 0.005 tolerance is just above one 8-bit alpha step, 1/255 or about 0.0039.
    EXPECT_EQ(field.hintColour.rgb(), s.onSurfaceVariant.rgb());
    EXPECT_NEAR(field.hintColour.alphaF(), 0.7, 0.005);
    EXPECT_EQ(field.border.radius, 16.0);
    EXPECT_EQ(AppTheme::fieldBorder().radius, 16.0);

    // The stroke stays inside the field's rectangle.
    const QRectF rect(0, 0, 200, 48);
    // A stroke is centred on its path, so a width of 1.6 needs an inset of 0.8: the path runs from
    // (0.8, 0.8) to (199.2, 47.2).
    EXPECT_EQ(field.border.path(rect, 1.6).boundingRect(), rect.adjusted(0.8, 0.8, -0.8, -0.8));
}

TEST(AppThemeTest, FieldOutlineFollowsStateInOrder)
{
    const ColorScheme s = AppTheme::light().scheme;
    const FieldTheme field = AppTheme::fieldTheme(s);
    QColor disabled = s.outlineVariant;
    // QColor equality includes alpha, which is what separates the disabled outline from the idle
    // one.
    disabled.setAlphaF(0.5f);
    struct Case
    {
        bool disabled, error, focused;
        QColor colour;
        qreal width;
    };
    // All eight combinations, in order of precedence: disabled beats error, and error beats focus
    // for the colour. Focus still sets the width under an error, 1.6 against 1.0, but not when
    // disabled.
    const Case cases[] = {
        {true, true, true, disabled, 1.0},    {true, true, false, disabled, 1.0},
        {true, false, true, disabled, 1.0},   {true, false, false, disabled, 1.0},
        {false, true, true, s.error, 1.6},    {false, true, false, s.error, 1.0},
        {false, false, true, s.primary, 1.6}, {false, false, false, s.outlineVariant, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disabled " << c.disabled << " error " << c.error
                                        << " focused " << c.focused);
        const FieldOutline outline = field.outline(c.disabled, c.error, c.focused);
        EXPECT_EQ(outline.colour, c.colour);
        EXPECT_DOUBLE_EQ(outline.width, c.width);
    }
}

} // namespace
} // namespace norvo
