#pragma once

#include <memory>

#include <norvo/services/media_player.h>

namespace norvo {

/** @brief Plays one local audio file (a song preview). */
class AudioPlayer : public MediaPlayer
{
};

/** @brief Makes audio players; each screen owns the players it makes. */
class AudioPlayerFactory
{
public:
    static constexpr const char* kServiceName = "norvo.audio_player/1";

    virtual ~AudioPlayerFactory() = default;
    virtual std::unique_ptr<AudioPlayer> create() = 0;
};

} // namespace norvo
