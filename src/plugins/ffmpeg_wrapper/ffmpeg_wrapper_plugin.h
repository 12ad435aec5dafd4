#pragma once

#include <norvo/plugin_registrar.h>

#ifndef NORVO_PLUGIN_EXPORT
#if defined(_WIN32)
#ifdef NORVO_PLUGIN_BUILDING
#define NORVO_PLUGIN_EXPORT __declspec(dllexport)
#else
#define NORVO_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define NORVO_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Adds the FFmpeg runner (norvo::FfmpegRunner). */
NORVO_PLUGIN_EXPORT void
NorvoFfmpegWrapperPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
