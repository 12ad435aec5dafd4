#include "norvo_media/services/image_clipboard.h"

#include <exception>
#include <stdexcept>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <norvo/services/clipboard.h>
#include <norvo/services/service_registry.h>

#include "platform/debug_log.h"

namespace norvo {

namespace {

struct Encoded
{
    QByteArray png;
    QString error;
};

// Runs on a worker: a large photo takes long enough to decode and compress
// that doing it on the UI thread would freeze the viewer.
Encoded encodeAsPng(const QByteArray& bytes)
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
        return {{}, QStringLiteral("could not decode the picture: ") + reader.errorString()};

    Encoded result;
    QBuffer output(&result.png);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "png");
    if (!writer.write(frame) || result.png.isEmpty())
        return {{}, QStringLiteral("could not encode the picture")};
    return result;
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
    QFuture<Encoded> encoding = QtConcurrent::run(encodeAsPng, bytes);
    const Encoded encoded = co_await std::move(encoding);
    if (!encoded.error.isEmpty())
        throw std::runtime_error(encoded.error.toStdString());
    co_return encoded.png;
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
