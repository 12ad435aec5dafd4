/*
 * Tests the remembered folder totals in FolderSizes, their cache file, and FolderSizing, which
 * uses them to avoid walking folders again. Totals go into memory with put, reach the file through
 * a delayed save or saveNowForTesting, and come back with load after a reset has emptied the
 * memory. The sizing tests build real trees and compare what is shown with what is remembered.
 * Memory and support folder are process-wide, so the fixture sets both up before a test and clears
 * them after it.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "norvo_files/services/file_browser.h"
#include "norvo_files/services/folder_sizes.h"
#include "norvo_files/services/folder_sizing.h"
#include "platform/failing_writes.h"
#include "platform/platform_folders.h"
#include "scratch.h"
#include "support/plain_user.h"
#include "support/run_sync.h"
#include "support/timed_look.h"

#include <sys/stat.h>

using namespace norvo;
using norvo::test::DebugLogLines;
using norvo::test::FileSizeLimit;
using norvo::test::PlainUser;
using norvo::test::runSync;
using norvo::test::Scratch;
using norvo::test::TimedLook;
using norvo::test::waitUntil;

namespace {

// Each test gets its own application support folder and an empty memory.
class FolderSizesTest : public ::testing::Test
{
protected:
    FolderSizesTest()
    {
        PlatformFolders::setRootForTesting(m_support.path());
        FolderSizes::resetForTesting();
    }
    // m_support is destroyed after this body has run, so the support root is detached before its
    // folder disappears.
    ~FolderSizesTest() override
    {
        FolderSizes::resetForTesting();
        PlatformFolders::setRootForTesting({});
    }
    void writeCacheFile(const QByteArray& text)
    {
        QFile f(FolderSizes::file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    Scratch m_support;
};

TEST_F(FolderSizesTest, SavedTotalsComeBackInTheOrderTheyArrived)
{
    runSync(FolderSizes::load());
    // The paths are deliberately not in alphabetical order, so a store that sorted them would
    // fail. Quotes, a backslash and a non-ASCII letter test the escaping, and 3'000'000'000'000
    // bytes does not fit in 32 bits.
    const InsideTotals kept = {{"/z/last-name-first", {10, 1}},
                               {"/a/\"quoted\" \\ name", {20, 2}},
                               {"/m/caf\u00e9", {3'000'000'000'000, 4}}};
    for (const auto& [p, t] : kept)
        FolderSizes::put(p, t);
    FolderSizes::put("/z/last-name-first", {11, 1}); // newer total, same place
    runSync(FolderSizes::saveNowForTesting());
    // Emptying the memory makes sure that the entries compared below were read from the file.
    FolderSizes::resetForTesting();
    runSync(FolderSizes::load());
    InsideTotals expected = kept;
    expected[0].second = {11, 1};
    EXPECT_EQ(FolderSizes::entries(), expected);
}

// A look 1.8 s after a change is due before the save, which a coarse
// two-second timer makes at most 5% early.
TEST_F(FolderSizesTest, SavesTwoSecondsAfterTheLastChange)
{
    using namespace std::chrono_literals;
    runSync(FolderSizes::load());
    // Whether the file was written: a save already begun finishes first.
    const auto written = [] {
        // The save may be running on the pool, so it is waited for before looking: a half-finished
        // write would otherwise be missed.
        QThreadPool::globalInstance()->waitForDone(5000);
        return QFile::exists(FolderSizes::file());
    };
    // Declared before firstLook, whose callback starts it. The first look comes at 1.8 s and the
    // second at about 3.6 s. Had the wait not started again with "/two", the save due 2 s after
    // "/one" would be there by the second look.
    TimedLook<bool> secondLook(written);
    TimedLook<bool> firstLook([&] {
        const bool seen = written();
        secondLook.start(1800ms);
        FolderSizes::put("/two", {2, 1}); // a later change: the wait starts again
        return seen;
    });
    // The look is started ahead of the change, so its 1.8 s are counted from no later than the
    // save's two seconds.
    firstLook.start(1800ms);
    FolderSizes::put("/one", {1, 1});

    // Waits both for the second look to have run and for the file to appear, since the save is due
    // only after that look.
    ASSERT_TRUE(waitUntil([&] { return secondLook.seen() && QFile::exists(FolderSizes::file()); },
                          std::chrono::seconds(10)));
    EXPECT_EQ(firstLook.seen(), false);
    EXPECT_EQ(secondLook.seen(), false);
    ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(5000));
    QFile saved(FolderSizes::file());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const InsideTotals expected = {{"/one", {1, 1}}, {"/two", {2, 1}}};
    EXPECT_EQ(FolderSizes::decode(saved.readAll()), expected);
}

TEST_F(FolderSizesTest, ReadsLenientlyMemberByMember)
{
    struct Case
    {
        const char* name;
        QByteArray text;
        InsideTotals expected;
    } cases[] = {
        {"bad members are skipped",
         R"({"/ok":[5,1],"/three":[1,2,3],"/text":"x","/fraction":[1.5,2],"/nested":{"a":[1,2]},)"
         R"("/neg":[-0,0],"/ok2": [ 7 , 2 ]})",
         {{"/ok", {5, 1}}, {"/neg", {0, 0}}, {"/ok2", {7, 2}}}},
        {"not JSON", "{\"/a\":[1,", {}},
        {"not an object", "[[1,2]]", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The memory is emptied first, so totals from the case before cannot pass for ones read
        // from this file.
        FolderSizes::resetForTesting();
        writeCacheFile(c.text);
        runSync(FolderSizes::load());
        EXPECT_EQ(FolderSizes::entries(), c.expected);
    }
}

TEST_F(FolderSizesTest, AFullDiskKeepsTheSavedFileAndTheFailureIsLogged)
{
    // The old file is written directly and then loaded, so memory and disk agree until "/new" is
    // put, and only the failing save could change the file.
    const QByteArray saved = FolderSizes::encode({{"/old", {1, 1}}});
    writeCacheFile(saved);
    runSync(FolderSizes::load());
    FolderSizes::put("/new", {2'000'000, 300});
    const DebugLogLines log;
    {
        // The limit holds only inside this block, so the checks and the log reading after it run
        // without it. Writing past a file size limit fails with EFBIG, the reason looked for in
        // the log below.
        const FileSizeLimit full(4);
        ASSERT_TRUE(full.active());
        runSync(FolderSizes::saveNowForTesting());
    }
    QFile kept(FolderSizes::file());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), saved);
    // Hidden files are listed too, so a temporary file left behind by the failed save would show
    // up here.
    EXPECT_EQ(
        QDir(QFileInfo(FolderSizes::file()).absolutePath()).entryList(QDir::Files | QDir::Hidden),
        QStringList{"folder_sizes.json"});
    EXPECT_EQ(log.with({QStringLiteral("folder sizes"), FolderSizes::file(),
                        QString::fromLocal8Bit(std::strerror(EFBIG))})
                  .size(),
              1);
}

TEST_F(FolderSizesTest, InsideKeptNeedsEverySubfolderRemembered)
{
    Scratch dir;
    dir.folder("a");
    dir.folder("b");
    dir.file("file-is-ignored");
    runSync(FolderSizes::load());
    FolderSizes::put(dir.path() + "/a", {1, 1});
    // Only a is remembered so far, and one unknown subfolder is enough for the answer to be no.
    // The plain file never counts.
    EXPECT_FALSE(runSync(FolderSizes::insideKept(dir.path())));
    FolderSizes::put(dir.path() + "/b", {1, 1});
    EXPECT_TRUE(runSync(FolderSizes::insideKept(dir.path())));
    // A folder that cannot be listed shows no subfolder that is missing from the memory, so the
    // answer is yes.
    EXPECT_TRUE(runSync(FolderSizes::insideKept(dir.path() + "/cannot-be-listed")));
}

TEST_F(FolderSizesTest, ARememberedTotalIsTrustedOnlyWhileCountAndSubfoldersAgree)
{
    Scratch dir;
    dir.file("Kept/sub/a", 100);
    dir.file("Kept/b", 10);
    dir.file("Changed/a", 5);
    const QString kept = dir.path() + "/Kept", changed = dir.path() + "/Changed";
    runSync(FolderSizes::load());
    // Stale byte counts with the right file count: trusted, so no walk corrects them.
    FolderSizes::put(kept, {999, 2});
    FolderSizes::put(kept + "/sub", {998, 1});
    // Changed holds one file of 5 bytes, so the remembered count of 7 cannot be right: the walk
    // gives {5, 1}, which replaces the old total in memory as well.
    FolderSizes::put(changed, {999, 7}); // wrong count: walked again
    FolderSizing sizing;
    runSync(sizing.sizeFolders({kept, changed}));
    // Kept really holds 110 bytes in 2 files. Getting 999 back shows that the remembered total was
    // used and that no walk took place.
    EXPECT_EQ(sizing.sizes().value(kept), (FolderTotals{999, 2}));
    EXPECT_EQ(sizing.sizes().value(changed), (FolderTotals{5, 1}));
    EXPECT_EQ(FolderSizes::get(changed), (FolderTotals{5, 1}));
    EXPECT_TRUE(sizing.sized().contains(kept) && sizing.sized().contains(changed));
    EXPECT_TRUE(sizing.sizing().isEmpty());
}

TEST_F(FolderSizesTest, ASupersededPassStopsButItsWalkIsStillRemembered)
{
    Scratch dir;
    // 2000 files of one byte in 50 subfolders give the total {2000, 2000}, and make the walk long
    // enough for a second pass to begin while it is still under way.
    for (int i = 0; i < 2000; ++i)
        dir.file("Big/f" + QByteArray::number(i % 50) + "/" + QByteArray::number(i), 1);
    dir.file("Small/x", 3);
    dir.file("Other/y", 4);
    const QString big = dir.path() + "/Big", small = dir.path() + "/Small",
                  other = dir.path() + "/Other";
    FolderSizing sizing;
    bool firstDone = false;
    // Everything the coroutine uses comes in as parameters: captures would
    // live in the lambda, which is gone once the coroutine is started.
    auto run = [](FolderSizing& sizing, QStringList folders, bool& done) -> QCoro::Task<void> {
        co_await sizing.sizeFolders(std::move(folders));
        done = true;
    };
    auto first = run(sizing, {big, small}, firstDone);
    // The first pass is walking Big when the second one starts.
    ASSERT_TRUE(waitUntil([&] { return sizing.sizing().contains(big); }));
    // Starting a new pass supersedes the first one, which may finish the walk of Big but must not
    // go on to Small.
    runSync(sizing.sizeFolders({other}));
    ASSERT_TRUE(waitUntil([&] { return firstDone; }));
    EXPECT_EQ(FolderSizes::get(big), (FolderTotals{2000, 2000})); // finished and stored
    EXPECT_FALSE(FolderSizes::get(small).has_value());           // never started
    EXPECT_EQ(FolderSizes::get(other), (FolderTotals{4, 1}));
    EXPECT_EQ(sizing.pass(), 2);
}

// A folder the user cannot open is not an empty one: its listing says why,
// and among its parent's folders it is marked instead of counted as zero;
// the parent itself keeps the size of what could be read, and the mark is
// not remembered for the next run.
TEST_F(FolderSizesTest, AFolderThatCannotBeReadIsMarkedNotSizedAsEmpty)
{
    Scratch dir;
    PlainUser user(dir.path());
    // Root could open the locked folder whatever its mode, so the test is only meaningful when
    // permission bits bind the current user.
    ASSERT_TRUE(user.permissionsApply());
    dir.file("Parent/Locked/secret", 100);
    dir.file("Parent/Open/a", 10);
    dir.file("Parent/b", 5);
    const QString parent = dir.path() + "/Parent", locked = parent + "/Locked", open = parent + "/Open";
    struct Unlock // while still the folder's owner: the scratch folder must go
    {
        QByteArray path;
        ~Unlock() { ::chmod(path.constData(), 0755); }
    } unlock{dir.native("Parent/Locked")};
    ASSERT_EQ(::chmod(unlock.path.constData(), 0000), 0);

    const FolderListing listing = runSync(FileBrowser::list(locked));
    FolderSizing sizing;
    runSync(sizing.sizeFolders({locked, open})); // the parent's rows
    InsideTotals inside;
    const FolderTotals whole =
        runSync(FileBrowser::folderSize(parent, [&](const InsideTotals& map) { inside = map; }));

    EXPECT_EQ(listing.error, "Permission denied");
    EXPECT_TRUE(listing.folders.isEmpty() && listing.files.isEmpty());
    EXPECT_EQ(sizing.sizes().value(locked).error, EACCES);
    EXPECT_EQ(sizing.sizes().value(open), (FolderTotals{10, 1}));
    // The 10 bytes in Open and the 5 of b make 15 in 2 files. The 100 bytes of secret are out of
    // reach and are not counted.
    EXPECT_EQ(whole, (FolderTotals{15, 2}));
    const auto lockedInside = std::find_if(inside.begin(), inside.end(),
                                           [&](const auto& entry) { return entry.first == locked; });
    // This has to be an ASSERT, because the next line dereferences the iterator.
    ASSERT_NE(lockedInside, inside.end());
    EXPECT_EQ(lockedInside->second.error, EACCES);
    // The mark is kept in memory for this run, but encode leaves the entry out, so the next run
    // will try the folder afresh.
    EXPECT_EQ(FolderSizes::get(locked).value_or(FolderTotals{}).error, EACCES);
    EXPECT_FALSE(FolderSizes::encode(FolderSizes::entries()).contains("Locked"));
    EXPECT_TRUE(FolderSizes::encode(FolderSizes::entries()).contains("Open"));
}

} // namespace
