#pragma once

#include <norvo/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Adds the file selector (norvo::FileSelector). */
NORVO_PLUGIN_EXPORT void
NorvoFileSelectorPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
