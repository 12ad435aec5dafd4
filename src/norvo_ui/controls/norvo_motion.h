#pragma once

#include <QVariant>

class QVariantAnimation;

namespace norvo {

/** @brief Runs the kit's small transitions, and lets tests make them land at once. */
class NorvoMotion
{
public:
    /** Animates from `from` to `to` over the animation's duration, or jumps there when motion is off. */
    static void run(QVariantAnimation& animation, const QVariant& from, const QVariant& to);

    static bool enabled();
    /** Off makes every transition finish in the same call, so tests see end states without waiting. */
    static void setEnabledForTesting(bool enabled);
};

} // namespace norvo
