#include "norvo_media/services/image_clipboard.h"

#include <exception>
#include <stdexcept>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>

#include <norvo/services/clipboard.h>
#include <norvo/services/service_registry.h>

#include "platform/debug_log.h"
#include "platform/off_thread.h"

namespace norvo {

namespace {

// Runs on a worker: a large photo takes long enough to decode and compress
// that doing it on the UI thread would freeze the viewer.
QByteArray encodeAsPng(const QByteArray& bytes)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // Turned by its orientation tag, so the pasted picture stands as the
    // viewer showed it (PNG has no such tag to carry the turn along).
    reader.setAutoTransform(true);
    QImage frame = reader.read();
    if (frame.isNull())
        throw std::runtime_error(
            QString(QStringLiteral("could not decode the picture: ") + reader.errorString())
                .toStdString());

    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "png");
    if (!writer.write(frame) || png.isEmpty())
        throw std::runtime_error("could not encode the picture");
    return png;
}

} // namespace

bool ImageClipboard::isPng(const QByteArray& bytes)
{
    return bytes.size() > 8 && static_cast<unsigned char>(bytes[0]) == 0x89 && bytes[1] == 'P' &&
           bytes[2] == 'N' && bytes[3] == 'G';
}

QCoro::Task<QByteArray> ImageClipboard::png(QByteArray bytes)
{
    if (isPng(bytes))
        co_return bytes;
    QCoro::Task<QByteArray> encoding = offThread([bytes] { return encodeAsPng(bytes); });
    co_return co_await std::move(encoding);
}

QCoro::Task<bool> ImageClipboard::write(QByteArray bytes)
{
    try {
        QCoro::Task<QByteArray> converting = png(std::move(bytes));
        const QByteArray picture = co_await std::move(converting);
        Clipboard* clipboard = ServiceRegistry::instance().get<Clipboard>();
        if (!clipboard)
            throw std::runtime_error("no clipboard service is available");
        QString error;
        if (!clipboard->writeImagePng(picture, &error))
            throw std::runtime_error(
                (error.isEmpty() ? QStringLiteral("the clipboard refused the picture") : error)
                    .toStdString());
        co_return true;
    } catch (const std::exception& e) {
        debugLog(QStringLiteral("clipboard image"), QString::fromUtf8(e.what()));
    }
    co_return false;
}

} // namespace norvo
