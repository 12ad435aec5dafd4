#include "norvo_ui/controls/norvo_motion.h"

#include <QVariantAnimation>

namespace norvo {

namespace {
bool s_enabled = true;
}

void NorvoMotion::run(QVariantAnimation& animation, const QVariant& from, const QVariant& to)
{
    animation.stop();
    animation.setStartValue(from);
    animation.setEndValue(to);
    if (!s_enabled || animation.duration() <= 0) {
        // A stopped animation still reports the value at the time it is set to.
        animation.setCurrentTime(animation.duration());
        return;
    }
    animation.start();
}

bool NorvoMotion::enabled()
{
    return s_enabled;
}

void NorvoMotion::setEnabledForTesting(bool enabled)
{
    s_enabled = enabled;
}

} // namespace norvo
