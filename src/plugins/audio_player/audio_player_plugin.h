#pragma once

#include <norvo/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Adds the audio player factory (norvo::AudioPlayerFactory). */
NORVO_PLUGIN_EXPORT void
NorvoAudioPlayerPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
