#include <QApplication>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test binary runs with a real QApplication. The offscreen platform is
// the default because gtest_discover_tests runs the binary at build time,
// where no display may exist.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test process gets a home of its own: the test-mode folders live
    // under it, and tests running side by side must not share one
    // preferences file.
    QTemporaryDir home;
    if (home.isValid())
        qputenv("HOME", QFile::encodeName(home.path()));
    // Tests never touch the user's real application folders.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("norvo_palen_files_tests"));
    QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
    return RUN_ALL_TESTS();
}
