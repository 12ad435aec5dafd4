/*
 * Builds theme values from a brightness: a colour scheme grown from one seed, and a type scale for
 * one font family. light() and dark() both go through of(), so they cannot drift apart in anything
 * but brightness and the scheme made from it. Field styling is a separate step that takes a
 * finished scheme, picks its colours, and later chooses an outline by the field's state. No state
 * is kept between calls.
 */
#include "norvo_ui/theme/app_theme.h"

namespace norvo {

namespace {

QColor withAlpha(QColor colour, qreal opacity)
{
    // Replaces the colour's alpha rather than multiplying it, so a colour that was already
    // translucent loses its former opacity.
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

TextStyle style(const QString& family, int size, int lineHeight, QFont::Weight weight,
                qreal letterSpacing)
{
    return {family, size, lineHeight, weight, letterSpacing};
}

} // namespace

TextStyle TextStyle::withWeight(QFont::Weight w) const
{
    TextStyle copy = *this;
    copy.weight = w;
    return copy;
}

QFont TextStyle::font() const
{
    // QFont has no line height, so lineHeight is not carried over; whoever lays out the text must
    // take it from the TextStyle.
    QFont f(family);
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    // Absolute spacing is in pixels, not a percentage: -0.25 draws the letters slightly closer
    // together.
    f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

TypeScale TypeScale::standard(const QString& family)
{
    const auto& f = family;
    TypeScale s;
    s.displayLarge = style(f, 57, 64, QFont::Normal, -0.25);
    s.displayMedium = style(f, 45, 52, QFont::Normal, 0);
    s.displaySmall = style(f, 36, 44, QFont::Normal, 0);
    s.headlineLarge = style(f, 32, 40, QFont::Normal, 0);
    s.headlineMedium = style(f, 28, 36, QFont::Normal, 0);
    s.headlineSmall = style(f, 24, 32, QFont::Normal, 0);
    s.titleLarge = style(f, 22, 28, QFont::Normal, 0);
    s.titleMedium = style(f, 16, 24, QFont::Medium, 0.15);
    s.titleSmall = style(f, 14, 20, QFont::Medium, 0.1);
    s.bodyLarge = style(f, 16, 24, QFont::Normal, 0.5);
    s.bodyMedium = style(f, 14, 20, QFont::Normal, 0.25);
    s.bodySmall = style(f, 12, 16, QFont::Normal, 0.4);
    s.labelLarge = style(f, 14, 20, QFont::Medium, 0.1);
    s.labelMedium = style(f, 12, 16, QFont::Medium, 0.5);
    s.labelSmall = style(f, 11, 16, QFont::Medium, 0.5);
    return s;
}

QPainterPath FieldBorder::path(const QRectF& rect, qreal strokeWidth) const
{
    // A pen is centred on its path, so half the stroke would fall outside the rectangle. A width
    // of 1.6 moves each side in by 0.8, and the outer edge of the line then meets the rectangle.
    const qreal inset = strokeWidth / 2.0;
    QPainterPath p;
    p.addRoundedRect(rect.adjusted(inset, inset, -inset, -inset), radius, radius);
    return p;
}

FieldOutline FieldTheme::outline(bool disabled, bool error, bool focused) const
{
    // A focused outline is thicker so focus shows without relying on colour alone.
    constexpr qreal kFocusedWidth = 1.6;
    // The order sets the precedence: disabled wins over error, and error over focus. A focused
    // field with an error keeps the error colour but gets the 1.6 width.
    if (disabled)
        return {disabledOutline, 1.0};
    if (error)
        return {errorOutline, focused ? kFocusedWidth : 1.0};
    if (focused)
        return {focusOutline, kFocusedWidth};
    return {idleOutline, 1.0};
}

Theme AppTheme::of(Brightness brightness)
{
    Theme theme;
    theme.brightness = brightness;
    theme.scheme = ColorScheme::fromSeed(kSeed, brightness);
    theme.text = TypeScale::standard(QString::fromLatin1(kFontFamily));
    return theme;
}

Theme AppTheme::light()
{
    return of(Brightness::light);
}

Theme AppTheme::dark()
{
    return of(Brightness::dark);
}

FieldTheme AppTheme::fieldTheme(const ColorScheme& scheme)
{
    FieldTheme field;
    field.fill = scheme.surfaceContainerLow;
    field.contentPadding = QMargins(16, 12, 16, 12);
    field.labelColour = scheme.primary;
    // Derived from the scheme's own colours, so hints and disabled outlines follow a change of
    // brightness without values of their own.
    field.hintColour = withAlpha(scheme.onSurfaceVariant, 0.7);
    field.border = fieldBorder();
    field.disabledOutline = withAlpha(scheme.outlineVariant, 0.5);
    field.errorOutline = scheme.error;
    field.focusOutline = scheme.primary;
    field.idleOutline = scheme.outlineVariant;
    return field;
}

FieldBorder AppTheme::fieldBorder()
{
    return FieldBorder{16.0};
}

} // namespace norvo
