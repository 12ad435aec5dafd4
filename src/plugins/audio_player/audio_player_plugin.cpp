/*
 * Registers a factory for Qt-based audio players with the host. The entry point checks the
 * registrar, selects the media backend, then hands over the factory with its deleter.
 */
#include "audio_player_plugin.h"

#include <memory>

#include <norvo/services/audio_player.h>

#include "qt_media_player.h"

namespace norvo::plugins {
namespace {

/** @brief Makes Qt Multimedia audio players. */
class QtAudioPlayerFactory : public AudioPlayerFactory
{
public:
    std::unique_ptr<AudioPlayer> create() override
    {
        return std::make_unique<QtMediaPlayer<AudioPlayer>>();
    }
};

} // namespace
} // namespace norvo::plugins

void NorvoAudioPlayerPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar)
{
    if (!registrar || registrar->abi_version != NORVO_PLUGIN_ABI_VERSION || !registrar->add_service)
        return;
    norvo::plugins::preferGStreamerBackend();
    // Held as the base type so that the pointer passed as void* is the one the deleter casts back
    // to.
    std::unique_ptr<norvo::AudioPlayerFactory> factory =
        std::make_unique<norvo::plugins::QtAudioPlayerFactory>();
    registrar->add_service(
        registrar, norvo::AudioPlayerFactory::kServiceName, factory.release(),
        [](void* service) { delete static_cast<norvo::AudioPlayerFactory*>(service); });
}
