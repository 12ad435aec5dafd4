#pragma once

#include <functional>

#include <QString>

namespace norvo {

/**
 * @brief An app bar action that can leave the bar: an icon button with its
 * label as tooltip while there is room, a row of the "More" menu when not.
 */
struct BarAction
{
    QString icon; // a symbol name of the icon font
    QString label;
    std::function<void()> onPressed;
};

} // namespace norvo
