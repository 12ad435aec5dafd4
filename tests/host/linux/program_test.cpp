// Starts the real program, as a user would from a terminal.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QByteArray err;
};

ProgramRun runProgram(const QString& program, const QStringList& args, const QStringList& env = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("NORVO_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    for (const QString& pair : env)
        environment.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    process.setProcessEnvironment(environment);
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(30000)) << "the program did not end";
    ProgramRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.err = process.readAllStandardError();
    return run;
}

const QString kProgram = QStringLiteral(NORVO_PROGRAM);

TEST(Program, StartsDrawsAndEndsWithZero)
{
    const ProgramRun run = runProgram(kProgram, {});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Failed to create view controller."));
}

TEST(Program, PassesItsArgumentsToTheEntryRoutineAsUtf8)
{
    const ProgramRun run = runProgram(kProgram, {QStringLiteral("a"), QStringLiteral("héllo"), QStringLiteral("日本")},
                               {QStringLiteral("NORVO_LOG_ENTRY_ARGUMENTS=1")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("entry arguments: [\"a\",\"héllo\",\"日本\"]").toUtf8()))
        << run.err.toStdString();
}

TEST(Program, EndsWithOneWhenTheViewCannotBeMade)
{
    const ProgramRun run = runProgram(kProgram, {}, {QStringLiteral("NORVO_FAIL_VIEW=1")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Failed to create view controller.\n")) << run.err.toStdString();
}

TEST(Program, EndsWithOneWhenItsApplicationCodeIsMissing)
{
    // A copy of the program without data/app.so beside it.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("norvo_palen_files"));
    ASSERT_TRUE(QFile::copy(kProgram, copy));
    QFile::setPermissions(copy, QFile::permissions(kProgram));
    QFile::link(QFileInfo(kProgram).absolutePath() + QStringLiteral("/lib"), dir.filePath(QStringLiteral("lib")));
    const ProgramRun run = runProgram(copy, {});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Failed to create view controller.")) << run.err.toStdString();
}

} // namespace
