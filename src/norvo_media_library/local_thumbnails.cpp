#include "norvo_media_library/local_thumbnails.h"

#include <stdexcept>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoroProcess>

#include <norvo/services/ffmpeg_runner.h>
#include <norvo/services/service_registry.h>

#include "platform/off_thread.h"
#include "platform/platform_folders.h"

namespace norvo {

namespace {

// A hung ffmpeg (a damaged file, a network folder) must not hold a
// thumbnail key pending for ever.
constexpr int kFrameTimeoutMs = 30000;

QByteArray decodeAndEncode(const QString& path, int size)
{
    QString error;
    const QImage image = LocalThumbnails::decodeScaled(path, size, &error);
    if (image.isNull())
        throw UnreadableMedia(error.toStdString());
    return LocalThumbnails::encode(image);
}

QString lastLine(const QString& log)
{
    const QStringList lines = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lines.isEmpty() ? QStringLiteral("ffmpeg failed") : lines.last().trimmed();
}

// Runs ffmpeg through the registered runner when a plug-in provides one,
// else directly; throws with ffmpeg's last log line when it fails.
QCoro::Task<void> runFfmpeg(QStringList arguments)
{
    if (FfmpegRunner* runner = ServiceRegistry::instance().get<FfmpegRunner>()) {
        auto running = runner->run(arguments);
        const FfmpegResult result = co_await std::move(running);
        if (!result.succeeded())
            throw UnreadableMedia(lastLine(result.log).toStdString());
        co_return;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    auto coProcess = qCoro(process);
    const bool started = co_await coProcess.start(QStringLiteral("ffmpeg"), arguments);
    if (!started)
        throw std::runtime_error(
            QString(QStringLiteral("ffmpeg: ") % process.errorString()).toStdString());
    const bool finished = co_await coProcess.waitForFinished(kFrameTimeoutMs);
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
        throw std::runtime_error("ffmpeg did not finish in time");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw UnreadableMedia(lastLine(QString::fromUtf8(process.readAll())).toStdString());
}

} // namespace

QImage LocalThumbnails::decodeScaled(const QString& path, int size, QString* error)
{
    QImageReader reader(path);
    // Phone photos are often stored sideways with an orientation tag.
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    const QSize box(size, size);
    // Qt scales a picture of few colours (a palette PNG, as screenshots and
    // drawings often are) back into its palette, dithering a plain colour
    // into black and white dots: such pictures get all their colours first.
    const QImage::Format stored = reader.imageFormat();
    const bool fewColours = stored == QImage::Format_Mono || stored == QImage::Format_MonoLSB ||
                            stored == QImage::Format_Indexed8;
    // Scaling inside the decoder keeps a 48-megapixel photo from ever being
    // held whole in memory just to make a 256-pixel tile.
    const bool scaleInReader =
        !fewColours && full.isValid() && (full.width() > size || full.height() > size);
    if (scaleInReader)
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) {
        if (error)
            *error = reader.errorString() % QStringLiteral(": ") % path;
        return {};
    }
    if (image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB ||
        image.format() == QImage::Format_Indexed8)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.width() > size || image.height() > size)
        image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QByteArray LocalThumbnails::encode(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (image.hasAlphaChannel())
        image.save(&buffer, "PNG");
    else
        image.save(&buffer, "JPEG", 85);
    return bytes;
}

QStringList LocalThumbnails::frameArguments(const QString& input, const QString& output, int size,
                                            int tagTurn)
{
    const QString side = QString::number(size);
    // The quotes belong to ffmpeg's filter syntax (they protect the commas of
    // min()); no shell sees them.
    QString fit = QString(QStringLiteral("scale='min(") % side % QStringLiteral(",iw)':'min(") %
                          side % QStringLiteral(",ih)':force_original_aspect_ratio=decrease"));
    // ffmpeg turns the frame by a display matrix before these filters run;
    // a "rotate" tag it leaves alone, so that turn comes first here.
    if (tagTurn == 90)
        fit.prepend(QStringLiteral("transpose=clock,"));
    else if (tagTurn == 180)
        fit.prepend(QStringLiteral("hflip,vflip,"));
    else if (tagTurn == 270)
        fit.prepend(QStringLiteral("transpose=cclock,"));
    return {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-nostdin"),
            QStringLiteral("-y"), QStringLiteral("-ss"), QStringLiteral("0"),
            QStringLiteral("-i"), input, QStringLiteral("-frames:v"), QStringLiteral("1"),
            QStringLiteral("-an"), QStringLiteral("-vf"), fit, QStringLiteral("-f"),
            QStringLiteral("image2"), QStringLiteral("-c:v"), QStringLiteral("png"), output};
}

QCoro::Task<std::optional<QByteArray>> LocalThumbnails::make(QString path, CameraKind kind, int size)
{
    if (kind == CameraKind::audio)
        co_return std::nullopt;
    if (size < 1)
        throw std::runtime_error("thumbnail size must be at least 1");

    QString picture = path;
    std::unique_ptr<QTemporaryDir> work;
    if (kind == CameraKind::video) {
        const QString temporary = PlatformFolders::temporary();
        QDir().mkpath(temporary);
        work = std::make_unique<QTemporaryDir>(temporary + QStringLiteral("/thumb-XXXXXX"));
        if (!work->isValid())
            throw std::runtime_error(
                QString(QStringLiteral("no work folder: ") % work->errorString()).toStdString());
        picture = work->filePath(QStringLiteral("frame.png"));
        int tagTurn = 0;
        if (FfmpegRunner* runner = ServiceRegistry::instance().get<FfmpegRunner>()) {
            QCoro::Task<int> probing = runner->tagTurnOf(path);
            tagTurn = co_await std::move(probing);
        }
        co_await runFfmpeg(frameArguments(path, picture, size, tagTurn));
    }

    QCoro::Task<QByteArray> decoding =
        offThread([picture, size] { return decodeAndEncode(picture, size); });
    co_return co_await std::move(decoding);
}

} // namespace norvo
