#pragma once

#include <QJsonObject>
#include <QtGlobal>

#include "norvo_video_editor/services/video_edit.h"

namespace norvo {

// The draft record of the choices: what MediaDrafts keeps for the video.
QJsonObject draftRecord(const VideoEdit& edit);

// The choices a draft record holds, for a video of `lengthMs`. Every key is
// read on its own: a missing or wrong one gives that choice's clean value, so
// a record from an older build or of a changed video still opens, its range
// clamped into the video. A song whose file is gone is dropped.
VideoEdit editFromDraft(const QJsonObject& record, qint64 lengthMs);

} // namespace norvo
