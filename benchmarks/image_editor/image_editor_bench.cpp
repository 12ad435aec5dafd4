// image_editor_bench                      Google Benchmark: export, slider step, look list
// image_editor_bench make-photo PATH W H  a photo-like JPEG (4:2:0, quality 92)
// image_editor_bench export IN OUT        one export with the standard edit; prints seconds=
// image_editor_bench open IN              resident memory grown by opening; prints the figures
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "image_editor/core/edit_document.h"
#include "image_editor/core/filters.h"
#include "image_editor/core/picture_codec.h"
#include "image_editor/core/picture_export.h"
#include "image_editor/core/stroke_geometry.h"

using namespace image_editor;

namespace {

// Gradients, soft shapes and sensor-like noise: compresses and decodes like a
// camera photo, unlike a flat test card.
QImage photoLike(QSize size)
{
    // Both sides of the size must be above zero, because the shape centres below are taken modulo
    // width and height.
    QImage image(size, QImage::Format_RGB32);
    // The fixed seed gives the same picture for the same size on each run, so timings of separate
    // runs compare.
    std::mt19937 random(7);
    std::normal_distribution<float> noise(0, 6);
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const float fy = float(y) / size.height();
        for (int x = 0; x < size.width(); ++x) {
            const float fx = float(x) / size.width();
            const float n = noise(random);
            // One noise value shifts all three channels, so the grain changes brightness and not
            // hue. At the middle of the picture without noise this gives 135, 140, 170. The clamp
            // matters because the noise has no bound and qRgb keeps only the low 8 bits, so 256
            // would turn into 0.
            line[x] = qRgb(std::clamp(int(60 + 150 * fx + n), 0, 255),
                           std::clamp(int(90 + 100 * fy + n), 0, 255),
                           std::clamp(int(200 - 120 * fx * fy + n), 0, 255));
        }
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 40; ++i) {
        painter.setBrush(QColor::fromHsv((i * 37) % 360, 120, 200, 120));
        // The divisor runs from 8 to 19, so at a width of 4000 the radii go from 500 down to 210.
        const int r = size.width() / (8 + i % 12);
        painter.drawEllipse(QPoint(int(random() % size.width()), int(random() % size.height())), r,
                            r);
    }
    return image;
}

QByteArray cameraJpeg(QSize size)
{
    OutputSettings camera;
    camera.jpegQuality = 92;
    camera.chroma = ChromaSampling::s420;
    // The limit is the picture's own size, so it asks for no shrinking.
    camera.maxSize = size;
    return encodeJpeg(photoLike(size), camera).bytes;
}

// One tune, one look, 20 pen strokes and 2 texts, spread over the picture.
EditState standardEdit(QSize source)
{
    EditState state;
    state.tune.brightness = 0.1;
    state.tune.saturation = 0.2;
    state.filter = QStringLiteral("Vivid");
    // Seeded apart from the photo, so the strokes depend only on the source size.
    std::mt19937 random(3);
    for (int s = 0; s < 20; ++s) {
        QList<QPointF> points;
        QPointF p(double(random() % source.width()), double(random() % source.height()));
        for (int i = 0; i < 60; ++i) {
            points.append(p);
            // The cast comes before the subtraction because random() is unsigned: 5 - 20 would
            // wrap to a huge number. Each step moves -20 to 20 pixels per axis, so the 60 points
            // can stray up to 1180 pixels from the start, also past the picture's edge.
            p += QPointF(double(int(random() % 41) - 20), double(int(random() % 41) - 20));
        }
        Stroke stroke;
        stroke.path = smoothFreehand(points);
        stroke.style.color = QColor::fromHsv((s * 53) % 360, 230, 240);
        stroke.style.width = 12;
        state.strokes.append(stroke);
    }
    TextLayer title;
    title.text = QStringLiteral("Summer by the lake");
    // Text centres stay the same numbers for any source size, while the stroke points above are in
    // source pixels.
    title.center = QPointF(0.5, 0.2);
    title.fontScale = 1.5;
    TextLayer note;
    note.text = QStringLiteral("Day 3");
    note.backgroundMode = TextBackgroundMode::backgroundAndColor;
    note.background = Qt::black;
    note.center = QPointF(0.7, 0.8);
    note.rotation = -12;
    state.texts = {title, note};
    return state;
}

const QByteArray& twelveMegapixels()
{
    // Made on the first call and then kept, since Google Benchmark enters a benchmark function
    // several times. Callers fetch it before their timed loop, so making the photo is not
    // measured.
    static const QByteArray bytes = cameraJpeg(QSize(4000, 3000));
    return bytes;
}

void BM_Export12Megapixels(benchmark::State& st)
{
    const QByteArray& bytes = twelveMegapixels();
    const EditState edit = standardEdit(QSize(4000, 3000));
    for (auto _ : st) {
        // Starts from the compressed bytes on each pass, so decoding is part of the measured time.
        const EncodedPicture out = exportPicture(bytes, edit, OutputSettings{});
        benchmark::DoNotOptimize(out.bytes.data());
    }
}
// Wall time decides the number of iterations, and the CPU figure covers all threads of the
// process, so work handed to other threads shows up too.
BENCHMARK(BM_Export12Megapixels)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// One slider step while the tune editor shows the photo fitted to 1280 × 720:
// the whole new preview, with the edit's strokes and texts on top.
void BM_TuneSliderStep(benchmark::State& st)
{
    const DecodedPicture photo = decodePicture(twelveMegapixels());
    PictureRenderer renderer(photo.image);
    EditState edit = standardEdit(photo.fullSize);
    renderer.render(edit, QSize(1280, 720)); // the editor had shown it already
    int step = 0;
    for (auto _ : st) {
        // Runs from -0.5 to 0.49 in steps of 0.01 and then starts over. The value differs from the
        // one before on each pass, so the previous preview can't simply be reused.
        edit.tune.brightness = -0.5 + (step++ % 100) / 100.0;
        const QImage preview = renderer.render(edit, QSize(1280, 720));
        benchmark::DoNotOptimize(preview.constBits());
    }
}
BENCHMARK(BM_TuneSliderStep)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The look list: a live thumbnail of every look.
void BM_FilterThumbnails(benchmark::State& st)
{
    const DecodedPicture photo = decodePicture(twelveMegapixels());
    PictureRenderer renderer(photo.image);
    const EditState edit;
    for (auto _ : st) {
        // One iteration covers the whole list, so the reported time grows with the number of
        // looks.
        for (const QString& name : filterNames()) {
            const QImage thumb = renderer.filterThumbnail(edit, name, QSize(96, 96));
            benchmark::DoNotOptimize(thumb.constBits());
        }
    }
}
BENCHMARK(BM_FilterThumbnails)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

QByteArray readFile(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    // A file that can't be opened looks like an empty one to the callers, which check ok() on the
    // decoded or exported result instead.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A figure of /proc/self/status in kB: VmRSS now, VmHWM the highest so far.
long statusKb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // Matches only at the start of the line, and the colon keeps a longer key from matching.
        // For "VmRSS:   5120 kB" stol skips the blanks and stops before the unit, giving 5120.
        if (line.rfind(key + ':', 0) == 0)
            return std::stol(line.substr(key.size() + 1));
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    // Text layout needs a font database; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt picks its platform while this is constructed, so the variable has to be set before.
    QGuiApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "make-photo") == 0) {
        QFile out(QString::fromLocal8Bit(argv[2]));
        const QByteArray jpeg = cameraJpeg(QSize(std::atoi(argv[3]), std::atoi(argv[4])));
        return out.open(QIODevice::WriteOnly) && out.write(jpeg) == jpeg.size() ? 0 : 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "export") == 0) {
        // The time covers reading, building the edit, exporting and writing, but not the start of
        // the process or of Qt.
        const auto start = std::chrono::steady_clock::now();
        const QByteArray bytes = readFile(argv[2]);
        const EditState edit = standardEdit(pictureSize(bytes));
        const EncodedPicture result = exportPicture(bytes, edit, OutputSettings{});
        QFile out(QString::fromLocal8Bit(argv[3]));
        if (!result.ok() || !out.open(QIODevice::WriteOnly) ||
            out.write(result.bytes) != result.bytes.size())
            return 1;
        // Closing flushes what QFile still buffers, so it comes before the clock is read.
        out.close();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        std::printf("seconds=%.4f\n", took.count());
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "open") == 0) {
        const QByteArray bytes = readFile(argv[2]);
        // Taken once the compressed file is in memory, so the growth leaves those bytes out.
        const long before = statusKb("VmRSS");
        // What the editor does on opening: decode, keep the document, show
        // it fitted to the window.
        DecodedPicture decoded = decodePicture(bytes);
        if (!decoded.ok())
            return 1;
        // Read before the image is moved into the document. A 4000 × 3000 picture at 4 bytes a
        // pixel gives 45.8.
        const double decodedMb = double(decoded.image.sizeInBytes()) / (1 << 20);
        EditDocument document(bytes, std::move(decoded.image), 1000);
        const QImage preview = document.renderer().render(document.state(), QSize(1280, 720));
        const long after = statusKb("VmRSS");
        const double grownMb = double(after - before) / 1024;
        // VmHWM is the highest figure of the process's life, so peak_grown also shows memory that
        // decoding or rendering took and gave back before `after` was read.
        std::printf("picture=%dx%d decoded=%.1fMB grown=%.1fMB ratio=%.2f peak_grown=%.1fMB\n",
                    document.sourceSize().width(), document.sourceSize().height(), decodedMb,
                    grownMb, grownMb / decodedMb, double(statusKb("VmHWM") - before) / 1024);
        return preview.isNull() ? 1 : 0;
    }
    // Any command line that matches no mode above, a wrong argument count included, ends up here.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
