#pragma once

#include <QImage>

class QVideoFrame;

namespace norvo::plugins {

// The picture of a decoded frame (Format_RGB32, turned and mirrored as the
// frame says), for painters to draw, in the colours Qt's video widgets show
// it in: the frame's own colour space and range. Plain 4:2:0 frames are
// converted here; the rest by QVideoFrame::toImage. `reuse`, the previous picture handed back, is written over when it
// has the frame's size and nobody else holds it, so that playback converts
// frame after frame into the same memory.
QImage framePicture(const QVideoFrame& frame, QImage reuse = {});

} // namespace norvo::plugins
