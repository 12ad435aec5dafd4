#pragma once

#include <norvo/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Adds the file launcher (norvo::UrlLauncher). */
NORVO_PLUGIN_EXPORT void
NorvoUrlLauncherPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
