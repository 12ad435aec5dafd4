#pragma once

#include <QColor>

namespace norvo {

/** @brief A colour in CIE LCh(ab) under the D65 white point; L* doubles as the "tone". */
struct Lch
{
    double l = 0; // 0 (black) .. 100 (white)
    double c = 0; // chroma, >= 0
    double h = 0; // hue in degrees, [0, 360)
};

/** CIE LCh(ab) of an sRGB colour (alpha ignored). */
Lch lchOf(QRgb rgb);

/** Whether the LCh colour maps to sRGB without clipping any channel. */
bool inSrgbGamut(const Lch& lch);

/**
 * The sRGB colour of L* and hue with the highest chroma not above `lch.c` that
 * sRGB can show. Keeping L* and hue fixed is what keeps a tone's luminance, and
 * so every contrast ratio between tones, independent of the hue.
 */
QRgb srgbOf(const Lch& lch);

/** WCAG relative luminance of an opaque colour, 0..1. */
double relativeLuminance(const QColor& colour);

/** WCAG contrast ratio between two opaque colours, 1..21. */
double contrastRatio(const QColor& a, const QColor& b);

/** @brief One hue and chroma, giving a colour for every tone 0..100 (tone = L*). */
class TonalPalette
{
public:
    TonalPalette() = default;
    TonalPalette(double hue, double chroma);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    QColor tone(double tone) const;

private:
    double m_hue = 0;
    double m_chroma = 0;
};

} // namespace norvo
