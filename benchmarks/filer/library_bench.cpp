// library_bench HOME: lists the desktop photo library of HOME (its Pictures
// and Videos folders) as the Photo Filer does, twice: a first run that reads
// every file's date, then a restart that finds them remembered. Prints the
// times, the items and the bytes of memory the listing holds per item, then
// paints a screenful of the filer's grid from the thumbnail cache.
//
//   HOME/Pictures made by make_library.py; run from compare.sh.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QListView>
#include <QPainter>
#include <QTimer>

#include <QCoroSignal>
#include <QCoroTask>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/filer_grid_page.h"
#include "norvo_media_library/desktop_media_library.h"
#include "platform/platform_folders.h"
#include "platform/preferences.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What malloc hands out now, the big blocks it maps on their own included.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: library_bench HOME\n");
        return 2;
    }
    const QByteArray home = QDir(QString::fromLocal8Bit(argv[1])).absolutePath().toLocal8Bit();
    qputenv("HOME", home);
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    norvo::PlatformFolders::setRootForTesting(QString::fromLocal8Bit(home) + QStringLiteral("/.bench-app"));
    QFile::remove(norvo::PlatformFolders::applicationSupport() + QStringLiteral("/capture_times.bin"));
    norvo::Preferences preferences(QString::fromLocal8Bit(home) + QStringLiteral("/.bench-app/preferences.json"));

    int code = 0;
    auto run = [&]() -> QCoro::Task<void> {
        try {
            double first = 0;
            {
                norvo::DesktopMediaLibrary library(preferences);
                const auto start = Clock::now();
                const QList<norvo::LibraryItem> items = co_await library.everything();
                first = secondsSince(start);
                std::printf("first listing: %lld items, %.3f s (dates read from %d files)\n",
                            static_cast<long long>(items.size()), first, library.lastReadCount());
            }
            // A restart: a new library, the dates remembered on disk.
            norvo::DesktopMediaLibrary library(preferences);
            norvo::MediaLibrary::setInstance(&library);
            malloc_trim(0);
            const qint64 before = heapInUse();
            const auto start = Clock::now();
            QList<norvo::LibraryItem> items = co_await library.everything();
            const double restart = secondsSince(start);
            malloc_trim(0);
            const qint64 held = heapInUse() - before;
            std::printf("restart listing: %lld items, %.3f s (dates read from %d files)\n",
                        static_cast<long long>(items.size()), restart, library.lastReadCount());
            std::printf("memory held: %.0f bytes per item\n", double(held) / std::max<qsizetype>(1, items.size()));

            // The grid over the whole list, a screenful of tiles loaded, then
            // painted again and again as a scroll would.
            norvo::PhotoFiler filer(&preferences);
            norvo::FilerGridPage page(QStringLiteral("Unfiled"), [items] { return items; }, filer);
            page.resize(1280, 720);
            page.show();
            QListView* grid = page.grid();
            const auto loading = Clock::now();
            // Tiles load off the UI thread: a screenful of tiny photos is in
            // well within the three seconds given here.
            QImage frame(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
            while (secondsSince(loading) < 3.0) {
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(50);
                co_await qCoro(&timer, &QTimer::timeout);
            }
            constexpr int kFrames = 60;
            const auto painting = Clock::now();
            for (int i = 0; i < kFrames; ++i) {
                frame.fill(Qt::transparent);
                QPainter painter(&frame);
                grid->viewport()->render(&painter);
            }
            const double perFrame = secondsSince(painting) / kFrames * 1000.0;
            std::printf("grid paint of a screenful from the cache: %.2f ms a frame (a frame at 60 Hz is 16.7 ms)\n",
                        perFrame);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            code = 1;
        }
        norvo::MediaLibrary::setInstance(nullptr);
        QApplication::exit(code);
    };
    QTimer::singleShot(0, [&] { run(); });
    return app.exec();
}
