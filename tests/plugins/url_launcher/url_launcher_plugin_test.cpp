/*
 * Checks how the URL launcher service opens a file by running the command named in
 * NORVO_OPEN_COMMAND. makeLauncher supplies a script that leaves a "launched" file behind, so a
 * test can tell whether the command ran apart from whether openFile reported success.
 */
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <norvo/services/url_launcher.h>

#include "plugins/plugin_test_support.h"
#include "support/run_sync.h"
#include "support/test_dir.h"
#include "url_launcher_plugin.h"

namespace norvo {
namespace {

// Stands in for the desktop's launcher: writes the address it was given to
// a file and exits with the code it was made with.
QString makeLauncher(const test::TestDir& dir, int exitCode)
{
    // arg fills the lowest-numbered marker left, so %2 takes the path and %3 the exit code, while
    // '%s' and $1 stay for the shell. printf adds no newline, so the file holds exactly the
    // argument.
    const QString script =
        dir.file(QStringLiteral("launcher-%1.sh").arg(exitCode),
                 QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"%2\"\nexit %3\n")
                     .arg(dir.path(QStringLiteral("launched")))
                     .arg(exitCode)
                     .toUtf8());
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    return script;
}

class UrlLauncherPluginTest : public test::PluginTest
{
protected:
    void SetUp() override
    {
        test::registerPlugin(NorvoUrlLauncherPluginRegisterWithRegistrar, "url_launcher");
        launcher = ServiceRegistry::instance().get<UrlLauncher>();
        ASSERT_NE(launcher, nullptr);
    }

    void TearDown() override
    {
        // The environment outlives the test, so the variable is removed here; the base TearDown
        // must still be called to release the services.
        qunsetenv("NORVO_OPEN_COMMAND");
        PluginTest::TearDown();
    }

    UrlLauncher* launcher = nullptr;
    test::TestDir dir;
};

TEST_F(UrlLauncherPluginTest, HandsTheFileToTheLauncherAndReportsItsVerdict)
{
    const QString file = dir.file(QStringLiteral("notes & plans.txt"), "hello");

    // Set after SetUp has registered the plug-in and changed again below, so the command has to be
    // looked up at each openFile.
    qputenv("NORVO_OPEN_COMMAND", makeLauncher(dir, 0).toUtf8());
    EXPECT_TRUE(test::runSync(launcher->openFile(file)));
    EXPECT_EQ(QString::fromUtf8(dir.read(QStringLiteral("launched"))), file);

    // Without this, the file left by the first launch would satisfy the last check.
    QFile::remove(dir.path(QStringLiteral("launched")));
    qputenv("NORVO_OPEN_COMMAND", makeLauncher(dir, 4).toUtf8());
    EXPECT_FALSE(test::runSync(launcher->openFile(file)));
    EXPECT_TRUE(dir.exists(QStringLiteral("launched")));
}

TEST_F(UrlLauncherPluginTest, MissingFileFailsWithoutLaunchingAnything)
{
    // This launcher would succeed, so a false result can only come from the missing file.
    qputenv("NORVO_OPEN_COMMAND", makeLauncher(dir, 0).toUtf8());
    EXPECT_FALSE(test::runSync(launcher->openFile(dir.path(QStringLiteral("gone.txt")))));
    EXPECT_FALSE(dir.exists(QStringLiteral("launched")));
}

TEST_F(UrlLauncherPluginTest, LauncherThatCannotRunIsAFailure)
{
    const QString file = dir.file(QStringLiteral("a.txt"), "a");
    qputenv("NORVO_OPEN_COMMAND", dir.path(QStringLiteral("no-such-launcher")).toUtf8());
    EXPECT_FALSE(test::runSync(launcher->openFile(file)));
}

} // namespace
} // namespace norvo
