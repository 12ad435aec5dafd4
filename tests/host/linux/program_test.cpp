// Starts the real program, as a user would from a terminal.

#include <chrono>
#include <vector>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one run left behind. A program that did not end normally gets -2, so it can't be mistaken
// for the 0 or 1 that the tests expect.
struct ProgramRun
{
    int exitCode = -1;
    QByteArray err;
};

// Runs the program to its end. NORVO_QUIT_AFTER_FIRST_FRAME asks it to end by itself; one that
// hangs fails the 30-second wait. The `env` entries have the form NAME=value and are applied last,
// so they win over the settings made here.
ProgramRun runProgram(const QString& program, const QStringList& args, const QStringList& env = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("NORVO_QUIT_AFTER_FIRST_FRAME"), QStringLiteral("1"));
    // The value is the rest of the text after the first equals sign, so "A=b=c" sets A to "b=c".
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

struct StartupStep
{
    double ms = 0;
    QString step;
};

// Runs the program with NORVO_LOG_STARTUP=`value` until it writes its first
// frame on screen, then stops it; the start-up lines it wrote, in order.
std::vector<StartupStep> startupSteps(const QString& value)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("NORVO_LOG_STARTUP"), value);
    process.setProcessEnvironment(environment);
    // waitForReadyRead() watches the current read channel, which is standard output by default;
    // without this, start-up lines would not wake the loop.
    process.setReadChannel(QProcess::StandardError);
    process.start(kProgram, {});
    QByteArray err;
    const QDeadlineTimer deadline(30000);
    while (!err.contains("first frame on screen") && !deadline.hasExpired() &&
           process.state() != QProcess::NotRunning) {
        // At least 1 ms, because the deadline may pass between the loop's test and this call. What
        // arrives is appended, so the awaited text is found even when it comes in two pieces.
        process.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime())));
        err += process.readAllStandardError();
    }
    process.kill();
    process.waitForFinished(30000);
    std::vector<StartupStep> steps;
    for (const QByteArray& line : err.split('\n')) {
        // startup:      123.4 ms  step
        if (!line.startsWith("startup:"))
            continue;
        const QString text = QString::fromUtf8(line.mid(8)).trimmed();
        // The unit with its spaces is five characters long. In "123.4 ms  step" it is found at 5,
        // so the number is the first five characters and the step starts at 10. A line without it
        // is skipped.
        const qsizetype unit = text.indexOf(QLatin1String(" ms  "));
        if (unit < 0)
            continue;
        steps.push_back({text.left(unit).toDouble(), text.mid(unit + 5)});
    }
    return steps;
}

TEST(Program, StartsDrawsAndEndsWithZero)
{
    const ProgramRun run = runProgram(kProgram, {});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("Failed to create view controller."));
    EXPECT_FALSE(run.err.contains("startup:")) << "start-up lines are written only when asked for";
}

TEST(Program, WritesItsStartUpStepsInOrderUpToTheFirstFrameOnScreen)
{
    using namespace std::chrono;
    // Taken before the program starts, so with a launch instant of now - 10 s, main() can't be
    // reached earlier than 10000 ms after it.
    const double now = duration<double>(system_clock::now().time_since_epoch()).count();
    struct Case
    {
        const char* name;
        QString value;
        double mainAtLeast;
    };
    // A launch instant counts the time before main() as well; a plain switch
    // counts from main().
    const Case cases[] = {
        {"from main", QStringLiteral("1"), 0.0},
        {"from a launch 10 s ago", QString::number(now - 10.0, 'f', 6), 10000.0},
    };
    const QStringList order = {
        QStringLiteral("main"),
        QStringLiteral("toolkit ready"),
        QStringLiteral("application library loaded"),
        QStringLiteral("engine and view made"),
        QStringLiteral("plug-ins registered"),
        QStringLiteral("entry routine"),
        QStringLiteral("icon font loaded"),
        QStringLiteral("theme applied"),
        QStringLiteral("media library installed"),
        QStringLiteral("home page built"),
        QStringLiteral("first frame ready"),
        QStringLiteral("window shown"),
        QStringLiteral("first frame on screen"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<StartupStep> steps = startupSteps(c.value);
        QStringList names;
        for (const StartupStep& s : steps)
            names.append(s.step);
        // Compared as one text, so that a missing, extra or swapped step shows in the failure
        // message. It must be an ASSERT: the lines below take the front of the list and need it
        // filled.
        ASSERT_EQ(names.join(QStringLiteral(", ")).toStdString(),
                  order.join(QStringLiteral(", ")).toStdString());
        EXPECT_GE(steps.front().ms, c.mainAtLeast);
        // Equal times pass, since two steps can fall within the same printed fraction of a
        // millisecond.
        for (std::size_t i = 1; i < steps.size(); ++i)
            EXPECT_LE(steps[i - 1].ms, steps[i].ms) << names[int(i)].toStdString();
    }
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
    // The libraries stay reachable beside the copy, so that what the copy lacks is its data
    // folder.
    QFile::link(QFileInfo(kProgram).absolutePath() + QStringLiteral("/lib"), dir.filePath(QStringLiteral("lib")));
    const ProgramRun run = runProgram(copy, {});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("Failed to create view controller.")) << run.err.toStdString();
}

} // namespace
