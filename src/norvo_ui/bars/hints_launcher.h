#pragma once

#include <functional>

class QWidget;

namespace norvo {

/**
 * @brief Where the app bar's "Show hints" goes: the hints overlay installs its
 * opener here, so the bars do not depend on the overlay's code.
 */
class HintsLauncher
{
public:
    using Handler = std::function<void(QWidget* context)>;

    /** Installs the opener; an empty handler removes it. */
    static void setHandler(Handler handler);
    static bool hasHandler();

    /** Opens the hints of the page holding `context`; without an opener only a debug line is
     * written. */
    static void show(QWidget* context);
};

} // namespace norvo
