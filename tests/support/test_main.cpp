#include <QApplication>
#include <QStandardPaths>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Leaks that the sanitizer finds inside system libraries (caches and
// singletons GLib, PulseAudio, GStreamer, fontconfig and D-Bus keep for the
// life of the process) are theirs, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libglib-2.0.so\n"
           "leak:libgobject-2.0.so\n"
           "leak:libpulse.so\n"
           "leak:libpulsecommon\n"
           "leak:libgstreamer-1.0.so\n"
           "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n";
}

namespace {

void setDefault(const char* name, const QByteArray& value)
{
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

} // namespace

// Every test binary runs with a real QApplication. The offscreen platform is
// the default because gtest_discover_tests runs the binary at build time,
// where no display may exist.
int main(int argc, char** argv)
{
    setDefault("QT_QPA_PLATFORM", "offscreen");
    setDefault("NORVO_THEME", "light");
    setDefault("NORVO_SOURCE_DIR", NORVO_TESTS_SOURCE_DIR);
    setDefault("NORVO_BUILD_DIR", NORVO_TESTS_BUILD_DIR);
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
