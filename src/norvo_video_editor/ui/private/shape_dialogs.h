#pragma once

#include <memory>
#include <optional>

#include <QCoroTask>

#include "norvo_video_editor/services/video_edit.h"

class QWidget;

namespace norvo {

class VideoPlayer;

namespace video_edit {

/** @brief What the shape dialogs need to show their live tiles. */
struct ShapeAsk
{
    std::shared_ptr<VideoPlayer> player;
    // The video's aspect as the player shows it.
    double videoAspect = 16.0 / 9.0;
    int tagDegrees = 0;
    VideoShape current;
};

// "Mirror the video": completes with the chosen mirror, none when the
// dialog was closed otherwise.
QCoro::Task<std::optional<Mirror>> askMirror(QWidget* context, ShapeAsk ask);
// "Rotate the video": completes with the chosen quarter turns.
QCoro::Task<std::optional<int>> askTurns(QWidget* context, ShapeAsk ask);

} // namespace video_edit
} // namespace norvo
