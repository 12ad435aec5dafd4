#include "frame_picture.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include <QVideoFrame>
#include <QVideoFrameFormat>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace norvo::plugins {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

std::size_t roundUp(std::size_t bytes, std::size_t step)
{
    return (bytes + step - 1) / step * step;
}

// Memory for a picture, straight from the system, 2 MB aligned with huge
// pages asked for. A 1080p picture is 8 MB: touching that much fresh memory
// page by page costs some 2,000 page faults, tens of milliseconds on a
// virtual machine, and was most of the time the first frame took to show.
// Huge pages fault in 2 MB at a time.
QImage freshPicture(QSize size)
{
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const std::size_t bytes = std::size_t(bytesPerLine) * std::size_t(size.height());
#ifdef Q_OS_LINUX
    if (bytes >= kHugePage) {
        struct Mapping
        {
            void* base;
            std::size_t length;
        };
        const std::size_t used = roundUp(bytes, kHugePage);
        const std::size_t length = used + kHugePage;
        void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (base != MAP_FAILED) {
            auto* start = reinterpret_cast<uchar*>(
                roundUp(reinterpret_cast<std::uintptr_t>(base), kHugePage));
            // Only advice: without huge pages the memory is still good.
            madvise(start, used, MADV_HUGEPAGE);
            auto* mapping = new Mapping{base, length};
            return QImage(
                start, size.width(), size.height(), bytesPerLine, QImage::Format_RGB32,
                [](void* info) {
                    auto* gone = static_cast<Mapping*>(info);
                    munmap(gone->base, gone->length);
                    delete gone;
                },
                mapping);
        }
    }
#endif
    return QImage(size, QImage::Format_RGB32);
}

// A YCbCr to RGB matrix in 8.8 fixed point: R = L + rv·Cr,
// G = L − gu·Cb − gv·Cr, B = L + bu·Cb, where L = luma·(Y − lumaFloor).
struct YuvMatrix
{
    int lumaFloor;
    int luma;
    int rv;
    int gu;
    int gv;
    int bu;
};

// The matrix a frame asks for, chosen as Qt's own shaders choose it, so that
// the picture has the colours a video widget shows: a frame that does not
// name its colour space is BT.709 when it is HD (over 576 lines), else
// BT.601. None for what needs more than a matrix (BT.2020's wider gamut).
std::optional<YuvMatrix> matrixOf(const QVideoFrameFormat& format)
{
    QVideoFrameFormat::ColorSpace space = format.colorSpace();
    if (space == QVideoFrameFormat::ColorSpace_Undefined) {
        space = format.frameHeight() > 576 ? QVideoFrameFormat::ColorSpace_BT709
                                           : QVideoFrameFormat::ColorSpace_BT601;
    }
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    constexpr YuvMatrix kBt601Full{0, 256, 359, 88, 183, 454};
    switch (space) {
    case QVideoFrameFormat::ColorSpace_AdobeRgb:
        return kBt601Full;
    case QVideoFrameFormat::ColorSpace_BT601:
        return full ? kBt601Full : YuvMatrix{16, 298, 409, 100, 208, 516};
    case QVideoFrameFormat::ColorSpace_BT709:
        return full ? YuvMatrix{0, 256, 403, 48, 120, 475} : YuvMatrix{16, 298, 459, 55, 136, 541};
    default:
        return std::nullopt;
    }
}

quint32 rgbOf(const YuvMatrix& m, int y, int u, int v)
{
    const int luma = (y - m.lumaFloor) * m.luma;
    const int cb = u - 128;
    const int cr = v - 128;
    const int r = std::clamp((luma + m.rv * cr + 128) >> 8, 0, 255);
    const int g = std::clamp((luma - m.gu * cb - m.gv * cr + 128) >> 8, 0, 255);
    const int b = std::clamp((luma + m.bu * cb + 128) >> 8, 0, 255);
    return 0xff000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}

// Planar 4:2:0, upright, of even sizes: what decoders of ordinary files
// give. Anything else goes through Qt's own conversion (which treats the
// last column and row of odd sizes its own way).
bool isPlainYuv420(const QVideoFrame& frame)
{
    const QVideoFrameFormat format = frame.surfaceFormat();
    return frame.pixelFormat() == QVideoFrameFormat::Format_YUV420P &&
           frame.handleType() == QVideoFrame::NoHandle &&
           frame.rotationAngle() == QVideoFrame::Rotation0 && !frame.mirrored() &&
           !format.isMirrored() && format.scanLineDirection() == QVideoFrameFormat::TopToBottom &&
           !frame.size().isEmpty() && frame.width() % 2 == 0 && frame.height() % 2 == 0;
}

bool convertYuv420(const QVideoFrame& frame, const YuvMatrix& matrix, QImage& into)
{
    QVideoFrame mapped = frame;
    if (!mapped.map(QVideoFrame::ReadOnly))
        return false;
    if (mapped.planeCount() < 3) {
        mapped.unmap();
        return false;
    }
    const uchar* lumaPlane = mapped.bits(0);
    const uchar* cbPlane = mapped.bits(1);
    const uchar* crPlane = mapped.bits(2);
    const int lumaStride = mapped.bytesPerLine(0);
    const int cbStride = mapped.bytesPerLine(1);
    const int crStride = mapped.bytesPerLine(2);
    const int width = frame.width();
    const int height = frame.height();
    uchar* const picture = into.bits();
    const qsizetype pictureStride = into.bytesPerLine();
    for (int row = 0; row < height; ++row) {
        const uchar* luma = lumaPlane + qsizetype(row) * lumaStride;
        const uchar* cb = cbPlane + qsizetype(row / 2) * cbStride;
        const uchar* cr = crPlane + qsizetype(row / 2) * crStride;
        auto* out = reinterpret_cast<quint32*>(picture + qsizetype(row) * pictureStride);
        for (int x = 0; x < width; ++x)
            out[x] = rgbOf(matrix, luma[x], cb[x / 2], cr[x / 2]);
    }
    mapped.unmap();
    return true;
}

} // namespace

QImage framePicture(const QVideoFrame& frame, QImage reuse)
{
    if (!frame.isValid())
        return {};
    const std::optional<YuvMatrix> matrix = matrixOf(frame.surfaceFormat());
    if (!isPlainYuv420(frame) || !matrix)
        return frame.toImage();
    // A picture somebody still holds (a painter's copy) is never written over.
    const bool reusable = !reuse.isNull() && reuse.isDetached() && reuse.size() == frame.size() &&
                          reuse.format() == QImage::Format_RGB32;
    QImage picture = reusable ? std::move(reuse) : freshPicture(frame.size());
    if (!convertYuv420(frame, *matrix, picture))
        return frame.toImage();
    return picture;
}

} // namespace norvo::plugins
