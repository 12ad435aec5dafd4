#pragma once

#include <cmath>

#include <QColor>
#include <QString>

namespace norvo {

/** @brief The look of a text laid over a picture: its words, colour, box and size. */
struct TextChoice
{
    QString text;
    QColor color = Qt::white;
    // The letters sit on a box filled with `color`.
    bool boxed = false;
    // A factor of the normal size: 1 is normal.
    double size = 1;

    // Black on light colours, white on dark ones, so boxed letters stay readable.
    static QColor onColor(const QColor& c)
    {
        // Relative luminance from linearised sRGB channels.
        auto linear = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        const double luminance = 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF())
                                 + 0.0722 * linear(c.blueF());
        return luminance > 0.5 ? QColor(Qt::black) : QColor(Qt::white);
    }

    // The colour of the letters.
    QColor ink() const { return boxed ? onColor(color) : color; }

    friend bool operator==(const TextChoice& a, const TextChoice& b)
    {
        return a.text == b.text && a.color == b.color && a.boxed == b.boxed && a.size == b.size;
    }
};

} // namespace norvo
