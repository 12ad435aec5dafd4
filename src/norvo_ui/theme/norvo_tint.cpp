#include "norvo_ui/theme/norvo_tint.h"

#include "norvo_ui/theme/app_theme.h"

namespace norvo {

QColor NorvoTint::lerp(const QColor& from, const QColor& to, qreal t)
{
    // Floating point rather than 8-bit channels: rounding to 8 bits would make
    // a colour one step away from the target come out unchanged.
    const QColor a = from.toRgb();
    const QColor b = to.toRgb();
    const auto mix = [t](float x, float y) { return static_cast<float>(x + (y - x) * t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()),
                            mix(a.blueF(), b.blueF()), mix(a.alphaF(), b.alphaF()));
}

QColor NorvoTint::alphaBlend(const QColor& top, const QColor& bottom)
{
    const QColor f = top.toRgb();
    const QColor b = bottom.toRgb();
    const float fa = f.alphaF();
    const float ba = b.alphaF();
    // Over an opaque backdrop the result is exactly opaque; the sum would drift below 1.
    const float outA = ba >= 1.0f ? 1.0f : fa + ba * (1.0f - fa);
    if (outA <= 0.0f)
        return QColor::fromRgbF(0, 0, 0, 0);
    const auto channel = [&](float fc, float bc) {
        return (fc * fa + bc * ba * (1.0f - fa)) / outA;
    };
    return QColor::fromRgbF(channel(f.redF(), b.redF()), channel(f.greenF(), b.greenF()),
                            channel(f.blueF(), b.blueF()), outA);
}

QColor NorvoTint::inkOn(const Theme& theme, const QColor& colour)
{
    if (theme.isDark())
        return colour;
    return lerp(colour, theme.scheme.onSurface, 0.15);
}

QColor NorvoTint::fillOn(const Theme& theme, const QColor& colour)
{
    QColor tinted = colour.toRgb();
    tinted.setAlphaF(theme.isDark() ? 0.28f : 0.16f);
    return alphaBlend(tinted, theme.scheme.surface);
}

} // namespace norvo
