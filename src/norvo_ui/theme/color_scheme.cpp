/*
 * Turns one seed colour into a full set of interface colours for either brightness. A constant
 * table ties each colour member to a palette and a pair of tones, and the generator walks that
 * table, builds the palette a row names and writes the chosen tone through the row's member
 * pointer. The same table is handed out read-only, so other code that lists the colours sees the
 * rows the generator used. Nothing is cached, so equal inputs give equal schemes.
 */
#include "norvo_ui/theme/color_scheme.h"

#include <algorithm>
#include <array>

#include "norvo_ui/theme/tonal_palette.h"

namespace norvo {

namespace {

using P = ColorScheme::Palette;
using S = ColorScheme;

// Tones chosen so that every on-X sits at least 4.5:1 from X in both
// brightnesses: 100 on 40, 10 on 90, 20 on 80, 90 on 30 all clear it.
constexpr std::array kRoles{
    S::Role{"primary", &S::primary, P::primary, 40, 80},
    S::Role{"onPrimary", &S::onPrimary, P::primary, 100, 20},
    S::Role{"primaryContainer", &S::primaryContainer, P::primary, 90, 30},
    S::Role{"onPrimaryContainer", &S::onPrimaryContainer, P::primary, 10, 90},
    S::Role{"secondary", &S::secondary, P::secondary, 40, 80},
    S::Role{"onSecondary", &S::onSecondary, P::secondary, 100, 20},
    S::Role{"secondaryContainer", &S::secondaryContainer, P::secondary, 90, 30},
    S::Role{"onSecondaryContainer", &S::onSecondaryContainer, P::secondary, 10, 90},
    S::Role{"tertiary", &S::tertiary, P::tertiary, 40, 80},
    S::Role{"onTertiary", &S::onTertiary, P::tertiary, 100, 20},
    S::Role{"tertiaryContainer", &S::tertiaryContainer, P::tertiary, 90, 30},
    S::Role{"onTertiaryContainer", &S::onTertiaryContainer, P::tertiary, 10, 90},
    S::Role{"error", &S::error, P::error, 40, 80},
    S::Role{"onError", &S::onError, P::error, 100, 20},
    S::Role{"errorContainer", &S::errorContainer, P::error, 90, 30},
    S::Role{"onErrorContainer", &S::onErrorContainer, P::error, 10, 90},
    S::Role{"background", &S::background, P::neutral, 98, 6},
    S::Role{"onBackground", &S::onBackground, P::neutral, 10, 90},
    S::Role{"surface", &S::surface, P::neutral, 98, 6},
    S::Role{"surfaceDim", &S::surfaceDim, P::neutral, 87, 6},
    S::Role{"surfaceBright", &S::surfaceBright, P::neutral, 98, 24},
    S::Role{"surfaceContainerLowest", &S::surfaceContainerLowest, P::neutral, 100, 4},
    S::Role{"surfaceContainerLow", &S::surfaceContainerLow, P::neutral, 96, 10},
    S::Role{"surfaceContainer", &S::surfaceContainer, P::neutral, 94, 12},
    S::Role{"surfaceContainerHigh", &S::surfaceContainerHigh, P::neutral, 92, 17},
    S::Role{"surfaceContainerHighest", &S::surfaceContainerHighest, P::neutral, 90, 22},
    S::Role{"surfaceVariant", &S::surfaceVariant, P::neutralVariant, 90, 30},
    S::Role{"onSurface", &S::onSurface, P::neutral, 10, 90},
    S::Role{"onSurfaceVariant", &S::onSurfaceVariant, P::neutralVariant, 30, 80},
    S::Role{"outline", &S::outline, P::neutralVariant, 50, 60},
    S::Role{"outlineVariant", &S::outlineVariant, P::neutralVariant, 80, 30},
    S::Role{"inverseSurface", &S::inverseSurface, P::neutral, 20, 90},
    S::Role{"onInverseSurface", &S::onInverseSurface, P::neutral, 95, 20},
    S::Role{"inversePrimary", &S::inversePrimary, P::primary, 80, 40},
    S::Role{"shadow", &S::shadow, P::neutral, 0, 0},
    S::Role{"scrim", &S::scrim, P::neutral, 0, 0},
};

// Error keeps one red whatever the seed, so that errors read as errors.
constexpr double kErrorHue = 25.0;
constexpr double kErrorChroma = 84.0;

} // namespace

// The span points at a constant with static storage, so callers may keep it for the life of the
// program.
std::span<const ColorScheme::Role> ColorScheme::roles()
{
    return kRoles;
}

ColorScheme ColorScheme::fromSeed(QRgb seed, Brightness brightness)
{
    const Lch lch = lchOf(seed);
    // The seed supplies the hue here, while the chroma is fixed per palette; the small values for
    // the neutrals leave only a trace of the seed's hue in greys.
    const auto paletteOf = [&](Palette palette) {
        switch (palette) {
        case Palette::primary:
            return TonalPalette(lch.h, 36.0);
        case Palette::secondary:
            return TonalPalette(lch.h, 16.0);
        case Palette::tertiary:
            // The hue is turned by 60 degrees, so a seed hue of 200 gives 260 here.
            return TonalPalette(lch.h + 60.0, 24.0);
        case Palette::error:
            return TonalPalette(kErrorHue, kErrorChroma);
        case Palette::neutral:
            return TonalPalette(lch.h, 4.0);
        case Palette::neutralVariant:
            return TonalPalette(lch.h, 8.0);
        }
        // Reached only for a value outside the enumerators. With no default case above, compilers
        // can warn when a new palette is left unhandled.
        return TonalPalette();
    };

    ColorScheme scheme;
    scheme.brightness = brightness;
    // A colour without a row in the table would stay an invalid QColor, so a new member needs a
    // row too. For example, the onPrimary row takes tone 100 of the primary palette in light and
    // tone 20 in dark.
    for (const Role& role : kRoles) {
        const int tone = brightness == Brightness::light ? role.lightTone : role.darkTone;
        scheme.*role.member = paletteOf(role.palette).tone(tone);
    }
    return scheme;
}

} // namespace norvo
