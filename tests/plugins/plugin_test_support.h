#pragma once

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <norvo/plugin_registrar.h>
#include <norvo/services/service_registry.h>

namespace norvo::test {

// Registers a plug-in the way the host does: through a registrar whose
// add_service hands the service to the process-wide registry.
inline void registerPlugin(void (*registerWithRegistrar)(NorvoPluginRegistrar*),
                           const char* pluginName)
{
    NorvoPluginRegistrar registrar{};
    registrar.abi_version = NORVO_PLUGIN_ABI_VERSION;
    registrar.plugin_name = pluginName;
    registrar.add_service = [](NorvoPluginRegistrar*, const char* serviceName, void* service,
                               void (*release)(void*)) {
        ServiceRegistry::instance().add(serviceName, service, release);
    };
    registerWithRegistrar(&registrar);
}

// Releases the registered services while the QApplication still exists,
// which Qt objects inside them need.
class PluginTest : public ::testing::Test
{
protected:
    void TearDown() override { ServiceRegistry::instance().clear(); }
};

// Runs ffmpeg to make a test file; throws with its log when that fails.
inline void makeMedia(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} +
                     arguments);
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
        ffmpeg.exitCode() != 0)
        throw std::runtime_error("ffmpeg could not make a test file: " +
                                 ffmpeg.readAll().toStdString());
}

// A one-second 64x48 clip at 10 frames a second with a sine tone.
inline QString makeClip(const QString& path)
{
    makeMedia({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("testsrc=size=64x48:rate=10"), QStringLiteral("-f"),
               QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-t"),
               QStringLiteral("1"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
               QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:a"),
               QStringLiteral("aac"), path});
    return path;
}

// Where a clip keeps the turn that makes it stand upright.
enum class TurnKept { displayMatrix, rotateTag };

// The upright picture of a turned clip: 90 x 160, the top half red, the
// bottom half blue, and a white square in the top-left corner, so that a
// picture shown sideways or upside down is told from its pixels.
constexpr int kUprightWidth = 90;
constexpr int kUprightHeight = 160;
constexpr int kUprightMarker = 24;

// A half-second clip at 10 frames a second, coded 160 x 90 (or 90 x 160 for
// half a turn) and shown upright only when turned as its file says,
// `degrees` (90, 180, 270, or -90 for 270) one way or the other:
// - displayMatrix: an MP4 whose display matrix turns the picture that many
//   degrees counter-clockwise (the muxer of ffmpeg 5 makes one from a
//   "rotate" tag, and the prober reports it as side data "rotation");
// - rotateTag: a Matroska file with only a "rotate" tag, meaning that many
//   degrees clockwise.
inline QString makeTurnedClip(const QString& path, TurnKept kept, int degrees)
{
    const QString upright = QStringLiteral("color=c=red:size=%1x%2:rate=10,"
                                           "drawbox=x=0:y=%3:w=%1:h=%3:color=blue:t=fill,"
                                           "drawbox=x=0:y=0:w=%4:h=%4:color=white:t=fill")
                                .arg(kUprightWidth)
                                .arg(kUprightHeight)
                                .arg(kUprightHeight / 2)
                                .arg(kUprightMarker);
    // The coded picture is the upright one turned back by what the file asks.
    const bool clockwiseInFile = kept == TurnKept::rotateTag;
    QString back = QStringLiteral("hflip,vflip");
    if (degrees != 180)
        back = (degrees == 90) == clockwiseInFile ? QStringLiteral("transpose=cclock")
                                                  : QStringLiteral("transpose=clock");
    const QString tag = QStringLiteral("rotate=") + QString::number(degrees);
    const QStringList source{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                             upright + QLatin1Char(',') + back};
    const QStringList encoding{QStringLiteral("-t"),       QStringLiteral("0.5"),
                               QStringLiteral("-c:v"),     QStringLiteral("mpeg4"),
                               QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p")};
    if (kept == TurnKept::displayMatrix) {
        // The muxer writes the matrix only when the stream is copied.
        const QString coded = path + QStringLiteral(".coded.mp4");
        makeMedia(source + encoding + QStringList{coded});
        makeMedia({QStringLiteral("-i"), coded, QStringLiteral("-c"), QStringLiteral("copy"),
                   QStringLiteral("-metadata:s:v:0"), tag, path});
        QFile::remove(coded);
        return path;
    }
    // Given as a metadata file, the tag reaches the output as a plain tag;
    // given as an option, ffmpeg would take it for a display matrix.
    const QString metadata = path + QStringLiteral(".metadata.txt");
    QFile file(metadata);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray(";FFMETADATA1\n[STREAM]\n") + tag.toLatin1() + '\n') < 0)
        throw std::runtime_error("could not write " + metadata.toStdString());
    file.close();
    makeMedia(source +
              QStringList{QStringLiteral("-i"), metadata, QStringLiteral("-map"),
                          QStringLiteral("0"), QStringLiteral("-map_metadata:s:v:0"),
                          QStringLiteral("1:s:0")} +
              encoding + QStringList{path});
    QFile::remove(metadata);
    return path;
}

// Whether a picture is the upright picture of a turned clip at any size:
// taller than wide, red above blue, and the white square at the top left.
// `bottom` is how far down the lowest spot looked at lies, so that controls
// laid over the bottom edge can be left out.
inline ::testing::AssertionResult standsUpright(const QImage& picture, double bottom = 0.94)
{
    if (picture.isNull())
        return ::testing::AssertionFailure() << "there is no picture";
    if (picture.height() <= picture.width())
        return ::testing::AssertionFailure()
               << "the picture lies on its side: " << picture.width() << " x " << picture.height();
    struct Spot
    {
        double x;
        double y;
        QColor colour;
        const char* what;
    };
    const QColor red(255, 0, 0);
    const QColor blue(0, 0, 255);
    const Spot spots[] = {{0.12, 0.06, QColor(Qt::white), "the top left"},
                          {0.85, 0.06, red, "the top right"},
                          {0.5, 0.3, red, "the upper middle"},
                          {0.5, 0.7, blue, "the lower middle"},
                          {0.12, bottom, blue, "the bottom left"},
                          {0.85, bottom, blue, "the bottom right"}};
    for (const Spot& spot : spots) {
        const QColor seen = picture.pixelColor(int(spot.x * (picture.width() - 1)),
                                               int(spot.y * (picture.height() - 1)));
        // Encoding and scaling blur the colours a little, never this much.
        const int off = std::max({std::abs(seen.red() - spot.colour.red()),
                                  std::abs(seen.green() - spot.colour.green()),
                                  std::abs(seen.blue() - spot.colour.blue())});
        if (off > 70)
            return ::testing::AssertionFailure() << spot.what << " is " << seen.name().toStdString()
                                                 << ", not " << spot.colour.name().toStdString();
    }
    return ::testing::AssertionSuccess();
}

// A one-second sine tone in AAC.
inline QString makeTone(const QString& path)
{
    makeMedia({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-t"),
               QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("aac"), path});
    return path;
}

} // namespace norvo::test
