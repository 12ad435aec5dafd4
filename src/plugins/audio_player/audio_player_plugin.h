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

/* Adds the audio player factory (norvo::AudioPlayerFactory). */
NORVO_PLUGIN_EXPORT void
NorvoAudioPlayerPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar);

#ifdef __cplusplus
}
#endif
