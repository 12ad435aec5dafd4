// A stand-in for one platform plug-in: records how it was registered and
// adds one service through its registrar, as a real plug-in does. Built
// once per plug-in with its registration function's name.

#include "record.h"

#include <norvo/plugin_registrar.h>

#ifndef NORVO_TEST_PLUGIN_FUNCTION
#error "NORVO_TEST_PLUGIN_FUNCTION names the registration function"
#endif

namespace {

int s_service = 0;

void releaseService(void*) {}

} // namespace

extern "C" NORVO_PLUGIN_EXPORT void NORVO_TEST_PLUGIN_FUNCTION(NorvoPluginRegistrar* registrar)
{
    if (!registrar) {
        norvo::wintest::record("plugin %s registrar=(none)", NORVO_TEST_PLUGIN_LABEL);
        return;
    }
    norvo::wintest::record("plugin %s registrar=%s abi=%d", NORVO_TEST_PLUGIN_LABEL,
                           registrar->plugin_name, registrar->abi_version);
    registrar->add_service(registrar, "test." NORVO_TEST_PLUGIN_LABEL, &s_service, releaseService);
}
