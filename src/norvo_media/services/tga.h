#pragma once

#include <QByteArray>

namespace norvo {

// An uncompressed 32-bit TGA file of straight RGBA pixels (4 bytes a
// pixel, red first, rows from the top): 18 header bytes, then the pixels as
// blue, green, red, alpha, origin at the top left. `rgba` must hold
// 4 × width × height bytes.
QByteArray tgaFromRgba(const QByteArray& rgba, int width, int height);

// The same file for a fully transparent picture: every pixel byte zero.
QByteArray tgaTransparent(int width, int height);

} // namespace norvo
