// The program the user starts: owns the process, the window frame and the
// event loop, and runs the application code from data/app.so.

#include <cstdio>

#include <QApplication>
#include <QDir>

#include <norvo/startup_log.h>

#include "host/common/embedding_library.h"
#include "host/common/host_support.h"
#include "host/linux/app_window.h"

int main(int argc, char** argv)
{
    norvo::startup::begin();
    norvo::startup::mark("main");
    // Taken before QApplication, which removes the arguments it knows.
    auto arguments = norvo::host::entrypointArguments(argc, argv);

    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("norvo_palen_files"));
    const QDir programDir(QCoreApplication::applicationDirPath());
    norvo::startup::mark("toolkit ready");

    norvo::host::AppWindow::Project project;
    project.assetsPath = QStringLiteral("data/assets");
    project.icuDataPath = QStringLiteral("data/icudtl.dat");
    project.appLibraryPath = QStringLiteral("data/app.so");
    project.arguments = std::move(arguments);

    norvo::host::EmbeddingLibrary library;
    if (!library.load(programDir.filePath(project.appLibraryPath))) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        std::fprintf(stderr, "Failed to create view controller.\n");
        return 1;
    }
    norvo::startup::mark("application library loaded");

    int code = 0;
    {
        norvo::host::AppWindow window(library, std::move(project));
        if (!window.create(QString::fromUtf8(norvo::host::AppWindow::kTitle), QPoint(10, 10),
                           QSize(1280, 720)))
            return 1;
        window.setQuitOnClose(true);
        code = QApplication::exec();
    }
    return code;
}
