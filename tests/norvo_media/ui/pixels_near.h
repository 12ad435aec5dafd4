#pragma once

#include <cstdlib>

#include <QColor>
#include <QImage>

namespace norvo::test {

// How many pixels of `image` are within `tolerance` (summed over the three
// channels) of `colour`: antialiased edges and text are near, not equal.
inline int pixelsNear(const QImage& image, const QColor& colour, int tolerance = 30)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue()) < tolerance)
                ++count;
        }
    return count;
}

} // namespace norvo::test
