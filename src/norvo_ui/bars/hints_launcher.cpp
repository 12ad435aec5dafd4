#include "norvo_ui/bars/hints_launcher.h"

#include <QWidget>

#include "platform/debug_log.h"

namespace norvo {

namespace {
HintsLauncher::Handler& handler()
{
    static HintsLauncher::Handler s_handler;
    return s_handler;
}
} // namespace

void HintsLauncher::setHandler(Handler newHandler)
{
    handler() = std::move(newHandler);
}

bool HintsLauncher::hasHandler()
{
    return static_cast<bool>(handler());
}

void HintsLauncher::show(QWidget* context)
{
    if (!handler()) {
        debugLog(QStringLiteral("hints"), QStringLiteral("no hints overlay installed"));
        return;
    }
    // Copied so that a handler replacing itself while it runs stays alive.
    const Handler run = handler();
    run(context);
}

} // namespace norvo
