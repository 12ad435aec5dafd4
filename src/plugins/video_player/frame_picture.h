#pragma once

#include <QImage>

class QVideoFrame;

namespace norvo::plugins {

// The picture of a decoded frame, as QVideoFrame::toImage makes it
// (Format_RGB32, turned and mirrored as the frame says), for painters to
// draw. `reuse`, the previous picture handed back, is written over when it
// has the frame's size and nobody else holds it, so that playback converts
// frame after frame into the same memory.
QImage framePicture(const QVideoFrame& frame, QImage reuse = {});

} // namespace norvo::plugins
