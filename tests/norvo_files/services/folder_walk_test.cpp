#include <QApplication>
#include <QThread>

#include <gtest/gtest.h>

#include "norvo_files/services/file_browser.h"
#include "norvo_files/services/folder_walk_core.h"
#include "norvo_files/services/folder_walk_io.h"
#include "scratch.h"
#include "support/run_sync.h"

using namespace norvo;
using norvo::test::runSync;
using norvo::test::Scratch;

namespace {

// A tree whose totals are known: nested five deep, hidden entries, a name
// that is not UTF-8, links to files and folders (neither followed nor
// counted), an empty folder.
struct KnownTree
{
    Scratch dir;
    KnownTree()
    {
        dir.file("top.bin", 100);
        dir.file(".hidden", 10);
        dir.file("a/one", 1000);
        dir.file("a/b/two", 2000);
        dir.file("a/b/c/three", 3000);
        dir.file("a/b/c/d/four", 4000);
        dir.file("a/b/c/d/e/five", 5000);
        dir.file("x/\xe9t\xe9.txt", 7);
        dir.file("x/.cache/blob", 50);
        dir.folder("empty");
        dir.link("../top.bin", "x/link_file");
        dir.link("../a", "x/link_folder");
    }
    QString path(const char* rel = nullptr) const
    {
        return rel ? dir.path() + "/" + QString::fromUtf8(rel) : dir.path();
    }
};

TEST(WalkFolderSync, CountsEveryRegularFileOnceAndRollsUpSubfolders)
{
    KnownTree tree;
    InsideTotals inside;
    const FolderTotals all = walkFolderSync(tree.path(), true, {}, &inside);
    EXPECT_EQ(all, (FolderTotals{15167, 9}));
    EXPECT_EQ(walkFolderSync(tree.path(), false), (FolderTotals{0, 9}));

    QHash<QString, FolderTotals> map;
    for (const auto& [p, t] : inside)
        map.insert(p, t);
    const QHash<QString, FolderTotals> expected = {
        {tree.path("a"), {15000, 5}},
        {tree.path("a/b"), {14000, 4}},
        {tree.path("a/b/c"), {12000, 3}},
        {tree.path("x"), {57, 2}},
        {TrashPaths::fromNative(tree.dir.native("x/.cache")), {50, 1}},
        {tree.path("empty"), {0, 0}},
    }; // a/b/c/d is four levels down: not reported
    EXPECT_EQ(map, expected);
    EXPECT_EQ(inside.size(), expected.size());
}

TEST(WalkFolderSync, ReportsProgressAfterFoldersWithGrowingTotals)
{
    KnownTree tree;
    // Two threads walk and report: repeated, so that reports crossing each
    // other (totals going back) have their chance to show.
    for (int round = 0; round < 200; ++round) {
        QList<FolderTotals> seen;
        const FolderTotals all =
            walkFolderSync(tree.path(), true, [&](FolderTotals t) { seen << t; });
        ASSERT_EQ(seen.size(), 9); // one per folder listed
        for (qsizetype i = 1; i < seen.size(); ++i) {
            ASSERT_GE(seen[i].files, seen[i - 1].files) << "round " << round;
            ASSERT_GE(seen[i].bytes, seen[i - 1].bytes) << "round " << round;
        }
        ASSERT_EQ(seen.last(), all);
    }
}

TEST(RollUp, EachNodeHoldsItsWholeTreeAndDepthsPastThreeAreNotReported)
{
    std::vector<WalkNode> nodes = {{-1, 0, {1, 1}}, {0, 1, {2, 1}}, {1, 2, {4, 1}},
                                   {2, 3, {8, 1}},  {3, 4, {16, 1}}, {0, 1, {32, 1}}};
    QList<QPair<int, FolderTotals>> reported;
    rollUp(nodes, [&](int i, FolderTotals t) { reported.append({i, t}); });
    const QList<QPair<int, FolderTotals>> expected = {
        {5, {32, 1}}, {3, {24, 2}}, {2, {28, 3}}, {1, {30, 4}}};
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(nodes[0].own, (FolderTotals{63, 6}));
}

TEST(ProgressThrottle, LetsOneMessageThroughPerQuarterSecond)
{
    ProgressThrottle throttle(1'000'000);
    struct Step
    {
        qint64 at;
        bool due;
    } steps[] = {{1'000'000, false}, {1'249'999, false}, {1'250'000, true}, {1'400'000, false},
                 {1'499'999, false}, {1'500'000, true},  {3'000'000, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        EXPECT_EQ(throttle.due(s.at), s.due);
    }
}

// The walk's clock is the test's: it reads it once per folder, and each
// reading is 4 ms after the one before. With a 10 ms limit every third
// folder's totals go out, however quick or slow the disk and the machine are.
TEST(WalkFolder, ProgressArrivesOnTheCallingThreadNoMoreOftenThanTheLimit)
{
    Scratch dir;
    for (int f = 0; f < 300; ++f)
        for (int i = 0; i < 20; ++i)
            dir.file(QByteArray("d") + QByteArray::number(f % 17) + "/f" + QByteArray::number(f) +
                         "/" + QByteArray::number(i),
                     i);
    constexpr int kFolders = 1 + 17 + 300;
    constexpr qint64 kStep = 4'000;
    struct TestClock
    {
        TestClock()
        {
            setWalkProgressIntervalForTesting(10'000);
            setWalkClockForTesting([this] { return readings += kStep; });
        }
        ~TestClock()
        {
            setWalkClockForTesting({});
            setWalkProgressIntervalForTesting(250'000);
        }
        qint64 readings = 0; // only ever read by one walking thread at a time
    } clock;

    QList<FolderTotals> sent;
    const FolderTotals total = runSync(FileBrowser::folderSize(dir.path(), {}, [&](FolderTotals t) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        sent.append(t);
    }));
    EXPECT_EQ(total, (FolderTotals{300 * 190, 6000}));
    EXPECT_EQ(clock.readings, kFolders * kStep);

    QList<qint64> expected;
    for (qint64 at = 3 * kStep; at <= kFolders * kStep; at += 3 * kStep)
        expected.append(at);
    EXPECT_EQ(walkProgressStampsForTesting(), expected);
    ASSERT_EQ(sent.size(), expected.size()); // every message sent was delivered
    for (qsizetype i = 1; i < sent.size(); ++i) {
        EXPECT_GE(sent[i].files, sent[i - 1].files);
        EXPECT_GE(sent[i].bytes, sent[i - 1].bytes);
        EXPECT_LE(sent[i].files, total.files);
    }
}

TEST(WalkFolder, AWorkerThatEndsWithoutAResultStillGivesTotals)
{
    KnownTree tree;
    failNextWalkWorkerForTesting();
    InsideTotals inside;
    const FolderTotals t = runSync(FileBrowser::folderSize(
        tree.path(), [&](const InsideTotals& m) { inside = m; }, [](FolderTotals) {}));
    EXPECT_EQ(t, (FolderTotals{15167, 9}));
    EXPECT_EQ(inside.size(), 6);
    EXPECT_EQ(runSync(FileBrowser::folderFileCount(tree.path())), 9);
}

} // namespace
