#pragma once

#include <norvo/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Adds the clipboard (norvo::Clipboard). */
NORVO_PLUGIN_EXPORT void NorvoClipboardPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
