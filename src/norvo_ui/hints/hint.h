#pragma once

#include <QRect>
#include <QString>

namespace norvo {

/** @brief One hint: a visible control's trimmed tooltip and where the control is. */
struct Hint
{
    QString message;
    // Logical pixels, in the coordinates of whoever holds the list: the
    // window while finding, the overlay once it shows.
    QRect rect;

    friend bool operator==(const Hint&, const Hint&) = default;
};

} // namespace norvo
