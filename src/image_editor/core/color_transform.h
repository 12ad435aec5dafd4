#pragma once

#include <array>
#include <cstdint>

class QImage;

namespace image_editor {

/**
 * @brief A colour change made of three cheap steps per pixel: a table per
 * channel, a 3 × 3 channel mix, and a table per channel again. Tune and
 * filter both fit in it, so a look is one pass over the pixels.
 */
class ColorTransform
{
public:
    using Table = std::array<std::uint8_t, 256>;

    ColorTransform();

    // Tables before the mix (red, green, blue) and after it.
    std::array<Table, 3> pre;
    std::array<Table, 3> post;
    // Rows give red, green and blue out of red, green and blue in.
    std::array<double, 9> mix;

    bool isIdentity() const;
    // This transform and then `next`. Exact when this one changes nothing
    // after its mix and `next` nothing before its own, which holds for a tune
    // followed by a filter.
    ColorTransform then(const ColorTransform& next) const;

    // In place, on 32-bit pictures (RGB32, ARGB32, ARGB32 premultiplied);
    // alpha is kept. Other formats are converted to RGB32 or ARGB32 first.
    void applyTo(QImage& image) const;
    // The same from `from` into `to` in one pass, reusing `to`'s pixels when
    // it has the size and format and is not shared (a preview's frame
    // buffer); otherwise `to` becomes a new picture. Not for one picture as both.
    void applyTo(const QImage& from, QImage& to) const;

private:
    void transformLines(const QImage& source, QImage& to) const;
};

} // namespace image_editor
