/*
 * Checks on real files that a write replaces its target whole or leaves it as it was, and that a
 * damaged file can be put aside without loss. Several cases depend on the temporary file's name,
 * the target's name followed by ".tmp." and the writer's process number. They plant files or links
 * under such names and then look at what the folder holds. Each works in its own TestDir, and
 * faults are lifted before the results are read.
 */
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/failing_writes.h"
#include "platform/file_system_error.h"
#include "support/plain_user.h"
#include "support/test_dir.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using norvo::FileSystemError;
using norvo::keepAside;
using norvo::writeFileAtomically;
using norvo::test::FileSizeLimit;
using norvo::test::PlainUser;
using norvo::test::TestDir;

namespace {

// Hidden and system entries are included so that no leftover goes unnoticed. The names are sorted,
// so a list to compare with has to be sorted too.
QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky. A
// file that cannot be looked at gives 0.
mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(AtomicFileTest, ReplacesTheFileWholeAndKeepsItsPermissionBits)
{
    // The umask can only be read by setting it, so it is changed for a moment and put straight
    // back.
    const mode_t umask = ::umask(022);
    ::umask(umask);
    struct Case
    {
        const char* name;
        // Without a value there is no old file, and the new one gets the usual bits: 0644 under a
        // umask of 022, 0600 under 077.
        std::optional<mode_t> before;
        mode_t after;
    } cases[] = {
        {"private", 0600, 0600},
        {"group may read", 0640, 0640},
        {"read only", 0444, 0444},
        {"new: the usual bits less the umask", std::nullopt, 0644 & ~umask},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        const QString path = dir.path("data.json");
        if (c.before) {
            dir.file("data.json", "the old bytes, longer than the new ones");
            // A read only file can be replaced as well, since giving its name to another file
            // takes the right to write to the folder, not to the file.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *c.before), 0);
        }
        writeFileAtomically(path, "new");
        EXPECT_EQ(dir.read("data.json"), "new");
        EXPECT_EQ(modeOf(path), c.after);
        EXPECT_EQ(filesIn(dir.path()), QStringList{"data.json"});
    }
}

TEST(AtomicFileTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile)
{
    struct Case
    {
        const char* name;
        int error;
        // A superuser passes by permission bits, so this case needs a user they apply to.
        bool needsPermissions;
        // Brings the fault about for the call; what it returns ends it.
        std::function<std::shared_ptr<void>(const QString& folder)> fault;
    } cases[] = {
        {"a full disk", EFBIG, false,
         [](const QString&) { return std::make_shared<FileSizeLimit>(4); }},
        {"a folder closed to writing", EACCES, true,
         [](const QString& folder) {
             const QByteArray native = QFile::encodeName(folder);
             ::chmod(native.constData(), 0555);
             // A shared pointer runs its deleter even when it holds null, so this opens the folder
             // again when the fault goes out of scope.
             return std::shared_ptr<void>(nullptr,
                                          [native](void*) { ::chmod(native.constData(), 0755); });
         }},
    };
    const QByteArray old = "the old bytes, whole";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDir dir;
        PlainUser user(dir.path());
        // Skipping ends the whole test, so the case that may skip stands last, after the others
        // have run.
        if (c.needsPermissions && !user.permissionsApply())
            GTEST_SKIP() << "permissions cannot be made to apply here";
        dir.file("store/data.json", old);
        const QString folder = dir.path("store");
        const QString path = dir.path("store/data.json");
        std::optional<FileSystemError> failure;
        {
            // Lives for this block alone: the limit or the closed folder must be gone before the
            // checks read files and the folder is cleaned up.
            const auto fault = c.fault(folder);
            try {
                // 4096 bytes are far over the limit of 4, so the write breaks off partway through.
                writeFileAtomically(QFile::encodeName(path), QByteArray(4096, 'n'));
            } catch (const FileSystemError& e) {
                failure = e;
            }
        }
        ASSERT_TRUE(failure.has_value());
        EXPECT_EQ(failure->code(), c.error);
        EXPECT_EQ(failure->message(), QString::fromLocal8Bit(std::strerror(c.error)));
        // The error names the file the caller asked for and not the temporary one.
        EXPECT_EQ(failure->path(), path);
        EXPECT_EQ(dir.read("store/data.json"), old);
        EXPECT_EQ(filesIn(folder), QStringList{"data.json"});
    }
}

// A leftover goes when it belongs to this very file and its process is gone. Those of running
// processes, of other files, or without a proper number must stay.
TEST(AtomicFileTest, RemovesOnlyTheTemporaryFilesOfWritersThatAreGone)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    // Until it is waited for, an ended child still has its number, and a signal of 0 would still
    // find it.
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    ASSERT_TRUE(::kill(child, 0) != 0 && errno == ESRCH);
    const QString gone = QString::number(child);
    // The parent is a process other than this one that is sure to be running.
    const QString alive = QString::number(::getppid());
    const QString ours = QString::number(::getpid());

    TestDir dir;
    const QStringList left{"data.json.tmp." + gone, "data.json.tmp." + alive,
                           "data.json.tmp." + ours, "other.json.tmp." + gone,
                           "data.json.tmp.12x",     "data.json.tmp."};
    for (const QString& name : left)
        dir.file(name, "left behind");
    writeFileAtomically(dir.path("data.json"), "new");

    // Missing here are the leftover of the ended child and the one with our own number, the name
    // this write uses itself.
    QStringList kept{"data.json", "data.json.tmp.", "data.json.tmp." + alive, "data.json.tmp.12x",
                     "other.json.tmp." + gone};
    kept.sort();
    EXPECT_EQ(filesIn(dir.path()), kept);
    EXPECT_EQ(dir.read("data.json"), "new");
}

TEST(AtomicFileTest, NeverWritesThroughALinkAtItsTemporaryName)
{
    TestDir dir;
    dir.file("elsewhere", "not to be touched");
    // The link has to sit at exactly the name this process will use, or the case would prove
    // nothing.
    const QByteArray temp =
        QFile::encodeName(dir.path("data.json.tmp.")) + QByteArray::number(::getpid());
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path("elsewhere")).constData(), temp.constData()), 0);
    writeFileAtomically(dir.path("data.json"), "new");
    EXPECT_EQ(dir.read("elsewhere"), "not to be touched");
    EXPECT_EQ(dir.read("data.json"), "new");
}

// Both threads have the same process number and so the same temporary name; without turns one
// could write into or move away the other's file.
TEST(AtomicFileTest, ThreadsWritingOneFileTakeTurns)
{
    TestDir dir;
    const QString path = dir.path("data.json");
    const auto writeMany = [&](char c, int& failures) {
        for (int i = 0; i < 10; ++i) {
            try {
                writeFileAtomically(path, QByteArray(1000, c));
            } catch (const FileSystemError&) {
                // Counted and not let through, as an exception that leaves a thread's function
                // ends the program. Each thread has its own counter, read after both have joined.
                ++failures;
            }
        }
    };
    int failuresA = 0, failuresB = 0;
    std::thread a(writeMany, 'a', std::ref(failuresA));
    std::thread b(writeMany, 'b', std::ref(failuresB));
    a.join();
    b.join();
    EXPECT_EQ(failuresA + failuresB, 0);
    const QByteArray last = dir.read("data.json");
    // Either writer may be last, but the bytes must all come from one of them.
    EXPECT_TRUE(last == QByteArray(1000, 'a') || last == QByteArray(1000, 'b'));
    EXPECT_EQ(filesIn(dir.path()), QStringList{"data.json"});
}

TEST(AtomicFileTest, KeepsAFileAsideUnderTheTimeNeverOverAnEarlierOne)
{
    // A standing clock puts all three calls in the same second, which forces the names to collide.
    const norvo::Clock::Override now(QDateTime(QDate(2026, 3, 5), QTime(10, 15, 0)));
    TestDir dir;
    const QByteArray path = QFile::encodeName(dir.path("store.json"));
    const QString first = QStringLiteral("store.json.bad.20260305-101500");
    const QString expected[] = {first, first + "-2", first + "-3"};
    for (int i = 0; i < 3; ++i) {
        // The file is made anew each round because keepAside moves it away.
        dir.file("store.json", "version " + QByteArray::number(i));
        EXPECT_EQ(keepAside(path), QFile::encodeName(dir.path(expected[i])));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dir.read(expected[i]), "version " + QByteArray::number(i));
    EXPECT_FALSE(dir.exists("store.json"));
    // Cleared first, so that ENOENT can only come from the call below, which answers a missing
    // file with an empty name.
    errno = 0;
    EXPECT_TRUE(keepAside(path).isEmpty());
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
