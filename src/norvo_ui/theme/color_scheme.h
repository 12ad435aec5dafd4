#pragma once

#include <span>

#include <QColor>

namespace norvo {

enum class Brightness { light, dark };

/** @brief The colour roles of one brightness, generated as tones of palettes derived from a seed.
 */
struct ColorScheme
{
    Brightness brightness = Brightness::light;

    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground;
    QColor surface, surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor surfaceVariant, onSurface, onSurfaceVariant;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor shadow, scrim;

    enum class Palette { primary, secondary, tertiary, error, neutral, neutralVariant };

    /** @brief Where a role comes from: a palette and a tone for each brightness. */
    struct Role
    {
        const char* name;
        QColor ColorScheme::*member;
        Palette palette;
        int lightTone;
        int darkTone;
    };

    /** Every role with its palette and tones; the generator and the style sheet both walk it. */
    static std::span<const Role> roles();

    /**
     * Palettes from the seed's hue and chroma: primary (hue, max(48, chroma)),
     * secondary (hue, 16), tertiary (hue + 60, 24), neutral (hue, 4),
     * neutral-variant (hue, 8), error (25, 84); each role is one tone of one.
     */
    static ColorScheme fromSeed(QRgb seed, Brightness brightness);

    friend bool operator==(const ColorScheme&, const ColorScheme&) = default;
};

} // namespace norvo
