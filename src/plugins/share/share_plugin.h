#pragma once

#include <norvo/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Adds the share service (norvo::Share). */
NORVO_PLUGIN_EXPORT void NorvoSharePluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
