/*
 * Connects each plug-in library to one engine: every call asks the engine for a registrar under
 * the plug-in's name and hands it straight to that library's register function. Nothing is kept
 * here, and the engine must already exist.
 */
#include "host/win32/plugins.h"

#include <audio_player_plugin.h>
#include <clipboard_plugin.h>
#include <ffmpeg_wrapper_plugin.h>
#include <file_selector_plugin.h>
#include <share_plugin.h>
#include <url_launcher_plugin.h>
#include <video_player_plugin.h>

namespace norvo::host {

void registerPlugins(NorvoEngineRef engine)
{
    // The name is a plain string that the compiler cannot match to the register function around
    // it, so the two have to be kept in step by hand.
    NorvoAudioPlayerPluginRegisterWithRegistrar(
        NorvoEngineGetPluginRegistrar(engine, "AudioPlayerPlugin"));
    NorvoFfmpegWrapperPluginRegisterWithRegistrar(
        NorvoEngineGetPluginRegistrar(engine, "FfmpegWrapperPlugin"));
    NorvoFileSelectorPluginRegisterWithRegistrar(
        NorvoEngineGetPluginRegistrar(engine, "FileSelectorPlugin"));
    NorvoClipboardPluginRegisterWithRegistrar(
        NorvoEngineGetPluginRegistrar(engine, "ClipboardPlugin"));
    NorvoSharePluginRegisterWithRegistrar(NorvoEngineGetPluginRegistrar(engine, "SharePlugin"));
    NorvoUrlLauncherPluginRegisterWithRegistrar(
        NorvoEngineGetPluginRegistrar(engine, "UrlLauncherPlugin"));
    NorvoVideoPlayerPluginRegisterWithRegistrar(
        NorvoEngineGetPluginRegistrar(engine, "VideoPlayerPlugin"));
}

} // namespace norvo::host
