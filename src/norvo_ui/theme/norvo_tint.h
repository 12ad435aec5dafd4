#pragma once

#include <QColor>

namespace norvo {

struct Theme;

/** @brief Turns any colour into a legible icon ink and a soft opaque fill on the theme's surface.
 */
class NorvoTint
{
public:
    /**
     * The colour itself on the dark theme; on the light theme mixed 15 % of the way
     * towards on-surface so that light hues stay legible on a light surface.
     */
    static QColor inkOn(const Theme& theme, const QColor& colour);

    /** The colour at opacity 0.16 (light) or 0.28 (dark) blended over the surface: always opaque.
     */
    static QColor fillOn(const Theme& theme, const QColor& colour);

    /** Linear interpolation of every channel, alpha included, in floating point. */
    static QColor lerp(const QColor& from, const QColor& to, qreal t);

    /** Source-over blend of `top` onto `bottom`. */
    static QColor alphaBlend(const QColor& top, const QColor& bottom);
};

} // namespace norvo
