#pragma once

#include <norvo/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Adds the video player factory (norvo::VideoPlayerFactory). */
NORVO_PLUGIN_EXPORT void
NorvoVideoPlayerPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
