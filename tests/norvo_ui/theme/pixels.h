#pragma once

#include <cstdlib>

#include <QColor>
#include <QImage>
#include <QString>

namespace norvo::test {

/** Whether two colours match channel by channel within `tolerance` steps of 255. */
inline bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return std::abs(x.red() - y.red()) <= tolerance &&
           std::abs(x.green() - y.green()) <= tolerance &&
           std::abs(x.blue() - y.blue()) <= tolerance &&
           std::abs(x.alpha() - y.alpha()) <= tolerance;
}

inline QString describe(const QColor& c)
{
    return c.name(QColor::HexArgb);
}

/** Source-over of a translucent colour on an opaque one, as a display shows it. */
inline QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

} // namespace norvo::test
