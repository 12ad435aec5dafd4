#include "ffmpeg_wrapper_plugin.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>

#include <QCoroFuture>

#include <norvo/services/ffmpeg_runner.h>

#include "ffmpeg_session.h"

namespace norvo::plugins {
namespace {

using namespace std::chrono_literals;

// Probing reads the container headers only; a probe that takes longer is
// stuck on something that is not a regular file.
constexpr auto kProbeDeadline = 60s;

// The program from the environment variable (tests, or a user's own
// build), else from the PATH.
QString program(const char* variable, const QString& name)
{
    const QString chosen = qEnvironmentVariable(variable);
    return chosen.isEmpty() ? QStandardPaths::findExecutable(name) : chosen;
}

// The "rotate" tag as a whole number of degrees, when the stream has one;
// Matroska writes its tag names in capitals.
std::optional<int> rotateTag(const QJsonObject& stream)
{
    const QJsonObject tags = stream.value(QLatin1String("tags")).toObject();
    for (auto it = tags.begin(); it != tags.end(); ++it) {
        if (it.key().compare(QLatin1String("rotate"), Qt::CaseInsensitive) != 0)
            continue;
        bool ok = false;
        const int degrees = it.value().toString().toInt(&ok);
        if (ok)
            return degrees;
    }
    return std::nullopt;
}

// The display matrix's turn, in degrees counter-clockwise as the prober
// writes it, when the stream has one.
std::optional<double> matrixRotation(const QJsonObject& stream)
{
    for (const QJsonValue& entry : stream.value(QLatin1String("side_data_list")).toArray()) {
        const QJsonValue rotation = entry.toObject().value(QLatin1String("rotation"));
        if (rotation.isDouble())
            return rotation.toDouble();
    }
    return std::nullopt;
}

int rotationOf(const QJsonObject& stream)
{
    if (const std::optional<int> tag = rotateTag(stream))
        return std::abs(*tag);
    // Newer muxers keep the turn in the display matrix only.
    if (const std::optional<double> matrix = matrixRotation(stream))
        return std::abs(static_cast<int>(std::lround(*matrix)));
    return 0;
}

int tagTurnOf(const QJsonObject& stream)
{
    const std::optional<int> tag = rotateTag(stream);
    // A tag means clockwise; only quarter turns are pictures turned upright.
    if (!tag || matrixRotation(stream) || *tag % 90 != 0)
        return 0;
    return (*tag % 360 + 360) % 360;
}

MediaInfo parseProbe(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (!document.isObject())
        throw std::runtime_error("ffprobe gave unreadable output: " +
                                 error.errorString().toStdString());
    const QJsonObject root = document.object();
    MediaInfo info;
    info.format = root.value(QLatin1String("format")).toObject().toVariantMap();
    for (const QJsonValue& value : root.value(QLatin1String("streams")).toArray()) {
        const QJsonObject stream = value.toObject();
        MediaStream parsed;
        parsed.type = stream.value(QLatin1String("codec_type")).toString();
        parsed.width = stream.value(QLatin1String("width")).toInt();
        parsed.height = stream.value(QLatin1String("height")).toInt();
        parsed.rotation = rotationOf(stream);
        parsed.tagTurn = tagTurnOf(stream);
        parsed.properties = stream.toVariantMap();
        info.streams << parsed;
    }
    return info;
}

QString lastLine(const QByteArray& text)
{
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromUtf8(lines.last().trimmed());
}

// Finishes when the process ended, failed to start, or the probe deadline
// passed, whichever comes first. (QCoro's own start() waits out its whole
// timeout when the program cannot start.)
QFuture<void> endOf(QProcess& process)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto decide = [promise] {
        if (!promise->future().isFinished())
            promise->finish();
    };
    QObject::connect(&process, &QProcess::finished, &process, decide);
    QObject::connect(&process, &QProcess::errorOccurred, &process,
                     [decide](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             decide();
                     });
    QTimer::singleShot(kProbeDeadline, &process, decide);
    return promise->future();
}

/** @brief Runs ffmpeg and ffprobe as child processes with argument lists. */
class ProcessFfmpegRunner : public FfmpegRunner
{
public:
    std::unique_ptr<FfmpegSession> start(const QStringList& arguments,
                                         StatisticsListener onStatistics) override
    {
        return std::make_unique<FfmpegProcessSession>(
            program("NORVO_FFMPEG", QStringLiteral("ffmpeg")), arguments, std::move(onStatistics));
    }

    QCoro::Task<MediaInfo> probe(QString path) override
    {
        const QString prober = program("NORVO_FFPROBE", QStringLiteral("ffprobe"));
        if (prober.isEmpty())
            throw std::runtime_error("ffprobe was not found on the PATH");
        const QStringList arguments{QStringLiteral("-v"),
                                    QStringLiteral("error"),
                                    QStringLiteral("-print_format"),
                                    QStringLiteral("json"),
                                    QStringLiteral("-show_format"),
                                    QStringLiteral("-show_streams"),
                                    path};
        QProcess process;
        process.setStandardInputFile(QProcess::nullDevice());
        QFuture<void> ended = endOf(process);
        process.start(prober, arguments, QIODevice::ReadOnly);
        co_await ended;
        if (process.error() == QProcess::FailedToStart)
            throw std::runtime_error("ffprobe could not be started: " +
                                     process.errorString().toStdString());
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(1000);
            throw std::runtime_error("ffprobe did not answer for " + path.toStdString());
        }
        const QByteArray output = process.readAllStandardOutput();
        const QByteArray log = process.readAllStandardError();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            QString why = lastLine(log);
            if (why.isEmpty())
                why = QStringLiteral("ffprobe ended with code %1").arg(process.exitCode());
            throw std::runtime_error(why.toStdString());
        }
        co_return parseProbe(output);
    }
};

} // namespace
} // namespace norvo::plugins

void NorvoFfmpegWrapperPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar)
{
    if (!registrar || registrar->abi_version != NORVO_PLUGIN_ABI_VERSION || !registrar->add_service)
        return;
    std::unique_ptr<norvo::FfmpegRunner> runner =
        std::make_unique<norvo::plugins::ProcessFfmpegRunner>();
    registrar->add_service(
        registrar, norvo::FfmpegRunner::kServiceName, runner.release(),
        [](void* service) { delete static_cast<norvo::FfmpegRunner*>(service); });
}
