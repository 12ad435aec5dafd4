// How long the pictures handed to FFmpeg take to make at full HD: a caption
// strip (drawn once per caption line, so a long video draws hundreds) and
// the TGA encoding of a whole frame (the video editor's text layer).
#include <QByteArray>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include "norvo_media/services/caption_picture.h"
#include "norvo_media/services/tga.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

void captionStrip(benchmark::State& state, const QString& text)
{
    for (auto _ : state) {
        QByteArray tga = norvo::captionPictureNow(text, kWidth, kHeight);
        benchmark::DoNotOptimize(tga.data());
    }
    state.SetBytesProcessed(state.iterations() *
                            (18 + 4LL * kWidth * norvo::captionStripHeight(kWidth, kHeight)));
}

void BM_CaptionPictureOneLine(benchmark::State& state)
{
    captionStrip(state, QStringLiteral("Hello there, this is a caption"));
}
BENCHMARK(BM_CaptionPictureOneLine)->Unit(benchmark::kMillisecond);

void BM_CaptionPictureCutToThreeLines(benchmark::State& state)
{
    const QString line =
        QStringLiteral("This sentence is long enough to fill one line of the caption. ");
    captionStrip(state, line + line + line + line);
}
BENCHMARK(BM_CaptionPictureCutToThreeLines)->Unit(benchmark::kMillisecond);

void BM_CaptionPictureBlank(benchmark::State& state)
{
    captionStrip(state, QString());
}
BENCHMARK(BM_CaptionPictureBlank)->Unit(benchmark::kMillisecond);

void BM_TgaFromRgbaFullFrame(benchmark::State& state)
{
    QByteArray rgba(4LL * kWidth * kHeight, Qt::Uninitialized);
    for (qsizetype i = 0; i < rgba.size(); ++i)
        rgba[i] = char(i * 31);
    for (auto _ : state) {
        QByteArray tga = norvo::tgaFromRgba(rgba, kWidth, kHeight);
        benchmark::DoNotOptimize(tga.data());
    }
    state.SetBytesProcessed(state.iterations() * rgba.size());
}
BENCHMARK(BM_TgaFromRgbaFullFrame)->Unit(benchmark::kMillisecond);

} // namespace

// Fonts need a GUI application; no display is needed to draw into pictures.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
