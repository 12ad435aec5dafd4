#pragma once

#include <norvo/plugin_registrar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Adds the FFmpeg runner (norvo::FfmpegRunner). */
NORVO_PLUGIN_EXPORT void
NorvoFfmpegWrapperPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
