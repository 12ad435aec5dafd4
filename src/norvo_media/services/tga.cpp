#include "norvo_media/services/tga.h"

namespace norvo {

namespace {
constexpr int kHeaderSize = 18;
constexpr char kTrueColour = 2;
constexpr char kBitsPerPixel = 32;
// Low nibble 8: eight bits of alpha per pixel; bit 5: the first row is the
// top one, so rows go out in the order pictures hold them.
constexpr char kDescriptor = 0x28;
} // namespace

QByteArray tgaFromRgba(const QByteArray& rgba, int width, int height)
{
    QByteArray tga = tgaTransparent(width, height);
    const qsizetype pixels = qsizetype(width) * height;
    const char* in = rgba.constData();
    char* to = tga.data() + kHeaderSize;
    for (qsizetype i = 0; i < pixels; ++i, in += 4, to += 4) {
        to[0] = in[2];
        to[1] = in[1];
        to[2] = in[0];
        to[3] = in[3];
    }
    return tga;
}

QByteArray tgaTransparent(int width, int height)
{
    QByteArray tga(kHeaderSize + 4 * qsizetype(width) * height, '\0');
    char* out = tga.data();
    out[2] = kTrueColour;
    out[12] = char(width & 0xff);
    out[13] = char((width >> 8) & 0xff);
    out[14] = char(height & 0xff);
    out[15] = char((height >> 8) & 0xff);
    out[16] = kBitsPerPixel;
    out[17] = kDescriptor;
    return tga;
}

} // namespace norvo
