#pragma once

#include <stdexcept>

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

// A one-second sine tone in AAC.
inline QString makeTone(const QString& path)
{
    makeMedia({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
               QStringLiteral("sine=frequency=440:sample_rate=44100"), QStringLiteral("-t"),
               QStringLiteral("1"), QStringLiteral("-c:a"), QStringLiteral("aac"), path});
    return path;
}

} // namespace norvo::test
