/*
 * Converts colours between 8-bit sRGB and CIE LCh, and uses that to produce tones and contrast
 * figures. lchOf goes from sRGB through linear light, XYZ and Lab to polar form, and linearOfLch
 * runs the same steps backwards. The two matrices are inverses and share one white point, so
 * changing one side alone breaks the round trip.
 */
#include "norvo_ui/theme/tonal_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace norvo {

namespace {

// D65 reference white, Y normalised to 1.
constexpr double kWhiteX = 0.95047;
constexpr double kWhiteY = 1.0;
constexpr double kWhiteZ = 1.08883;

// The cube root and the straight line meet at kEpsilon: kKappa * kEpsilon is 8, and (8 + 16) / 116
// equals the cube root there, 6/29.
constexpr double kEpsilon = 216.0 / 24389.0;
constexpr double kKappa = 24389.0 / 27.0;

double linearOf(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double gammaOf(double linear)
{
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

double labF(double t)
{
    return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labFInverse(double f)
{
    const double cube = f * f * f;
    return cube > kEpsilon ? cube : (116.0 * f - 16.0) / kKappa;
}

using Linear = std::array<double, 3>;

// Channels may come out below 0 or above 1. They are left unclamped because the gamut test depends
// on seeing that.
Linear linearOfLch(const Lch& lch)
{
    const double radians = lch.h * std::numbers::pi / 180.0;
    const double a = lch.c * std::cos(radians);
    const double b = lch.c * std::sin(radians);
    const double fy = (lch.l + 16.0) / 116.0;
    const double x = kWhiteX * labFInverse(fy + a / 500.0);
    const double y = kWhiteY * labFInverse(fy);
    const double z = kWhiteZ * labFInverse(fy - b / 200.0);
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

// A hair of tolerance so that tone 0 and tone 100 (exactly on the gamut's
// corners) count as inside despite floating-point noise.
constexpr double kGamutTolerance = 1e-9;

bool inside(const Linear& rgb)
{
    return std::all_of(rgb.begin(), rgb.end(), [](double v) {
        return v >= -kGamutTolerance && v <= 1.0 + kGamutTolerance;
    });
}

// Clamping before the curve removes values the gamut tolerance let through. Linear 0.5 encodes to
// about 0.735 and becomes 188.
int channelOf(double linear)
{
    return std::clamp(static_cast<int>(std::lround(gammaOf(std::clamp(linear, 0.0, 1.0)) * 255.0)),
                      0, 255);
}

} // namespace

Lch lchOf(QRgb rgb)
{
    const double r = linearOf(qRed(rgb) / 255.0);
    const double g = linearOf(qGreen(rgb) / 255.0);
    const double b = linearOf(qBlue(rgb) / 255.0);
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / kWhiteX);
    const double fy = labF(y / kWhiteY);
    const double fz = labF(z / kWhiteZ);
    const double l = 116.0 * fy - 16.0;
    const double a = 500.0 * (fx - fy);
    const double bb = 200.0 * (fy - fz);
    // atan2 gives -180..180, so -90 becomes 270. For greys the angle is just rounding noise.
    double h = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    if (h < 0)
        h += 360.0;
    return {l, std::hypot(a, bb), h};
}

bool inSrgbGamut(const Lch& lch)
{
    return inside(linearOfLch(lch));
}

QRgb srgbOf(const Lch& lch)
{
    Lch mapped = lch;
    mapped.l = std::clamp(lch.l, 0.0, 100.0);
    mapped.c = std::max(0.0, lch.c);
    if (!inSrgbGamut(mapped)) {
        // Chroma 0 (a grey) is always inside, so the boundary lies in [0, c);
        // 30 halvings narrow it far below one 8-bit step.
        double low = 0.0;
        double high = mapped.c;
        // Throughout the search low is displayable and high is not, which is why low is the
        // result.
        for (int i = 0; i < 30; ++i) {
            const double mid = (low + high) / 2.0;
            if (inSrgbGamut({mapped.l, mid, mapped.h}))
                low = mid;
            else
                high = mid;
        }
        mapped.c = low;
    }
    const Linear rgb = linearOfLch(mapped);
    return qRgb(channelOf(rgb[0]), channelOf(rgb[1]), channelOf(rgb[2]));
}

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linearOf(rgb.redF()) + 0.7152 * linearOf(rgb.greenF()) +
           0.0722 * linearOf(rgb.blueF());
}

// The lighter colour goes on top, so argument order does not matter. White on black gives 1.05 /
// 0.05 = 21.
double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// fmod keeps the sign of its input, hence the second wrap: -30 becomes 330, and 750 becomes 30.
TonalPalette::TonalPalette(double hue, double chroma)
    : m_hue(std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0)), m_chroma(chroma)
{
}

// The stored chroma is an upper limit; very light or dark tones come out with less.
QColor TonalPalette::tone(double tone) const
{
    return QColor::fromRgb(srgbOf({tone, m_chroma, m_hue}));
}

} // namespace norvo
