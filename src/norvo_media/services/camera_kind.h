#pragma once

namespace norvo {

/** @brief The kind of a media item: the rest of the app tells videos and sound apart, everything else is a still picture. */
enum class CameraKind {
    image,
    video,
    audio,
};

} // namespace norvo
