/*
 * Writes N two-byte files into DIR/src, then times a single putAll call over all of them and
 * prints the number of entries returned and the seconds taken. The files are made before the clock
 * starts, so only the trashing is measured. The timed part is a coroutine started from the event
 * loop, and it ends that loop with the program's exit code.
 */
#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <QCoroTask>

#include "norvo_trash/services/trash.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: trash_bench DIR N\n");
        return 2;
    }
    const QString root = QDir(args[1]).absolutePath();
    const int n = args[2].toInt();
    const QString source = root + QStringLiteral("/src");
    QDir().mkpath(source);
    QStringList paths;
    for (int i = 0; i < n; ++i) {
        const QString path = source + QStringLiteral("/file%1.txt").arg(i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write("x\n") != 2)
            return 1;
        paths << path;
    }
    norvo::NorvoTrash trash([root]() -> QCoro::Task<QStringList> { co_return QStringList{root}; });
    int code = 0;
    auto run = [&]() -> QCoro::Task<void> {
        const auto start = std::chrono::steady_clock::now();
        try {
            // One call, as the Files view deletes a selection.
            const auto entries = co_await trash.putAll(paths);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("files=%lld seconds=%.4f\n", static_cast<long long>(entries.size()), seconds);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            code = 1;
        }
        QCoreApplication::exit(code);
    };
    // Started from inside the event loop because QCoreApplication::exit has no effect before
    // exec() runs.
    QTimer::singleShot(0, [&] { run(); });
    return app.exec();
}
