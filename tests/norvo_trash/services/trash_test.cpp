/*
 * Drives NorvoTrash over real files in a temporary root and compares what its calls return, what
 * the raw index.json holds and what lies on disk. A put records an entry in the index and moves
 * the item into the bin under its microsecond and old name; restore, erase and purge take both
 * away again. Several cases plant indexes, items or links by hand to pin down what happens when
 * these disagree. runSync waits for each coroutine, and Clock::Override fixes the time where ages
 * or bin names matter.
 */
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "norvo_trash/services/trash.h"
#include "norvo_trash/services/trash_paths.h"
#include "platform/clock.h"
#include "platform/file_system_error.h"
#include "support/plain_user.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace norvo;
using norvo::test::runSync;
using norvo::test::TestDir;

namespace {

// A root in a temporary folder, with its store.
class TrashTest : public ::testing::Test
{
protected:
    TestDir dir;
    QString root = dir.folder("root");
    QString bin = root + "/.NorvoRecycleBin";
    // The order of these members matters: root is made from dir and bin from root. The provider
    // reads root when it is called, not when it is built.
    NorvoTrash trash{[this]() -> QCoro::Task<QStringList> { co_return QStringList{root}; }};

    // Takes a path relative to root and returns the full path, ready to hand to putAll.
    QString file(const QString& relative, const QByteArray& bytes = "x")
    {
        return dir.file("root/" + relative, bytes);
    }
    QByteArray indexBytes() const { return dir.read("root/.NorvoRecycleBin/index.json"); }
    // Parses the file on disk without going through NorvoTrash, so a test sees what was really
    // written. Text that does not parse gives an empty array too, so an empty result alone does
    // not prove that an empty list was stored.
    QJsonArray index() const { return QJsonDocument::fromJson(indexBytes()).array(); }
    void writeIndex(const QByteArray& text)
    {
        QDir().mkpath(bin);
        dir.file("root/.NorvoRecycleBin/index.json", text);
    }
    static bool exists(const QString& path) { return TrashPaths::entity(path).exists(); }
};

// The order of the roots must not matter. In the first case both "/" and "/media/u/stick" hold the
// path and the longer one wins though it is listed last; in the second "/" comes first and still
// loses to "/home/u".
TEST(TrashBin, IsChosenByTheLongestRootThatHoldsThePath)
{
    struct Case
    {
        const char* path;
        QStringList roots;
        const char* bin;
    };
    const Case cases[] = {
        {"/media/u/stick/a.jpg", {"/home/u", "/", "/media/u/stick"}, "/media/u/stick/.NorvoRecycleBin"},
        {"/home/u/docs/a.txt", {"/", "/home/u"}, "/home/u/.NorvoRecycleBin"},
        {"/srv/a.txt", {"/", "/home/u"}, "/.NorvoRecycleBin"},
        {"/srv/a.txt", {"/home/u", "/media/x"}, "/home/u/.NorvoRecycleBin"}, // on no root: the first
        {"/srv/data/a.txt", {}, "/srv/data/.NorvoRecycleBin"},                // no roots: beside it
        {"/home/user2/a", {"/home/u"}, "/home/u/.NorvoRecycleBin"},          // not a prefix match
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(NorvoTrash::binIn(c.path, c.roots), c.bin);
    }
}

TEST_F(TrashTest, PutMovesItemsInAndIndexesThemInTheirOwnKeyOrder)
{
    const QString a = file("docs/a.txt", "alpha");
    const QString folder = dir.folder("root/docs/sub");
    file("docs/sub/inner.txt");
    QStringList heard;
    QSignalSpy changed(&trash, &NorvoTrash::changed);
    // The callback is told the plain name of each item as it goes in, which is how a caller can
    // show progress.
    const auto entries = runSync(trash.putAll({a, folder}, [&](const QString& n) { heard << n; }));

    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(heard, (QStringList{"a.txt", "sub"}));
    // One signal for the whole call, not one per item, so listeners reload once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(entries[0].bin.startsWith(bin + "/"));
    EXPECT_TRUE(entries[0].bin.endsWith("_a.txt"));
    // A bin name is the put's microsecond, an underscore and the old name. The same number is in
    // atMicros, so the time of a put can be read from the name alone.
    EXPECT_EQ(QFileInfo(entries[0].bin).fileName(), QString::number(entries[0].atMicros) + "_a.txt");
    EXPECT_TRUE(entries[1].folder);
    EXPECT_TRUE(exists(entries[1].bin + "/inner.txt"));

    const QByteArray text = indexBytes();
    EXPECT_TRUE(text.startsWith("[{\"bin\":")) << text.toStdString();
    // The key order is checked by position in the raw bytes, because QJsonObject sorts its keys
    // and parsing would hide the order on disk. The local bin here hides the fixture's path of
    // that name.
    const qsizetype bin = text.indexOf("\"bin\""), from = text.indexOf("\"from\""),
                    at = text.indexOf("\"at\""), isFolder = text.indexOf("\"folder\"");
    EXPECT_TRUE(bin < from && from < at && at < isFolder) << text.toStdString();
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_EQ(index().size(), 2);
    EXPECT_EQ(runSync(trash.all()).size(), 2);
}

// Being asked to put the bin, or something already inside it, is skipped quietly: no exception, no
// entry in the result and no second record in the index. Moving the bin into itself could not
// work, and an item put twice would lose its real origin.
TEST_F(TrashTest, NothingHappensForAnEmptyListOrForTheBinItself)
{
    QSignalSpy changed(&trash, &NorvoTrash::changed);
    EXPECT_TRUE(runSync(trash.putAll({})).isEmpty());
    EXPECT_EQ(changed.count(), 0);

    runSync(trash.putAll({file("a.txt")}));
    const QString inBin = runSync(trash.all()).first().bin;
    EXPECT_TRUE(runSync(trash.putAll({bin, inBin})).isEmpty());
    EXPECT_TRUE(exists(inBin));
    EXPECT_EQ(index().size(), 1);
}

TEST_F(TrashTest, PuttingBackTakesAFreeNameAndRecreatesTheFolder)
{
    const QString x = file("a/x.txt", "old");
    const auto first = runSync(trash.putAll({x}));
    file("a/x.txt", "new");
    file("a/x (2).txt", "newer");
    // Both x.txt and x (2).txt are taken by now, and numbering starts at 2, so the old file comes
    // back as x (3).txt. The files that took its place are not overwritten.
    EXPECT_EQ(runSync(trash.restore(first)).done, 1);
    EXPECT_EQ(dir.read("root/a/x (3).txt"), "old");
    EXPECT_EQ(dir.read("root/a/x.txt"), "new");

    const QString y = file("gone/y.txt", "y");
    const auto second = runSync(trash.putAll({y}));
    // With its old folder deleted, y.txt can come back only if restore makes the folder again.
    QDir(root + "/gone").removeRecursively();
    EXPECT_EQ(runSync(trash.restore(second)).done, 1);
    EXPECT_EQ(dir.read("root/gone/y.txt"), "y");
    EXPECT_TRUE(index().isEmpty());
}

// With the item gone there is nothing left to bring back, so its entry is dropped. This differs
// from a put-back that fails while the item still exists, which has to keep the entry.
TEST_F(TrashTest, AnItemRemovedFromTheBinByHandIsNotCountedAndItsEntryGoes)
{
    const auto entries = runSync(trash.putAll({file("a.txt")}));
    QFile::remove(entries.first().bin);
    EXPECT_EQ(runSync(trash.restore(entries)).done, 0);
    EXPECT_TRUE(index().isEmpty());
}

TEST_F(TrashTest, AFailedPutBackKeepsTheEntryAndIsNotCounted)
{
    const auto entries = runSync(trash.putAll({file("place/x.txt", "kept")}));
    // The old folder's place is now taken by a file: nothing can go there.
    QDir(root + "/place").removeRecursively();
    file("place", "a file now");
    // The item is still in the bin and could be put back later, once the obstacle is gone.
    // Dropping its entry now would lose the only record of where it came from.
    EXPECT_EQ(runSync(trash.restore(entries)).done, 0);
    EXPECT_TRUE(exists(entries.first().bin));
    ASSERT_EQ(index().size(), 1);
    EXPECT_EQ(runSync(trash.all()).first().bin, entries.first().bin);
}

// The limit is seven days to the second: a minute short of it erases nothing, a second past it
// erases the item. Each override lives in its own block so that one fixed time ends before the
// next begins.
TEST_F(TrashTest, PurgeErasesOnlyWhatIsOlderThanAWeek)
{
    const QDateTime put(QDate(2026, 1, 1), QTime(10, 0));
    {
        Clock::Override now(put);
        runSync(trash.putAll({file("a.txt")}));
    }
    {
        Clock::Override now(put.addDays(7).addSecs(-60)); // 09:59 on day 8
        EXPECT_EQ(runSync(trash.purge()), 0);
    }
    {
        Clock::Override now(put.addDays(7).addSecs(1)); // 10:00:01 on day 8
        EXPECT_EQ(runSync(trash.purge()), 1);
    }
    EXPECT_TRUE(index().isEmpty());
    // Looks for the item by the end of its name, since the bin itself and its index may well
    // remain after a purge.
    EXPECT_TRUE(QDir(bin).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                    .filter(QRegularExpression("_a\\.txt$")).isEmpty());
}

// Each element is judged alone, so a bad one does not cost its neighbours. The second fails on its
// date, the third on a bin that is a number and the fourth on not being an object. The first
// survives: a folder value of the wrong type counts as false instead of spoiling the entry.
TEST_F(TrashTest, MalformedElementsAreSkippedAndTheRestIsRead)
{
    const QString ok = file(".NorvoRecycleBin/1_ok.txt");
    writeIndex(QString(R"([{"bin":"%1","from":"%2/ok.txt","at":"2026-01-01T10:00:00.000","folder":"true"},
        {"bin":"%1","from":"%2/b.txt","at":"yesterday","folder":false},
        {"bin":7,"from":"%2/c.txt","at":"2026-01-01T10:00:00.000","folder":false},
        "not an object"])").arg(ok, root).toUtf8());
    const auto entries = runSync(trash.all());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_FALSE(entries.first().folder) << "the text \"true\" is not the boolean";
}

TEST_F(TrashTest, HostileBinValuesNeverReachOutsideTheBin)
{
    const QString victim = dir.file("victim.txt", "precious");
    const QString sibling = file("sibling.txt", "mine");
    // Several of these begin with the bin's own path, so comparing the start of the text is not
    // enough. For example bin + "/sub/../../sibling.txt" climbs from sub to the bin, then to root,
    // and names root/sibling.txt.
    const QString bins[] = {"", ".", "..", "../x", bin, bin + "/..", bin + "/../sibling.txt", victim,
                            bin + "/../../victim.txt", bin + "/sub/../../sibling.txt", "/"};
    QJsonArray array;
    for (const QString& b : bins)
        array.append(QJsonObject{{"bin", b},
                                 {"from", QString(root + "/x")},
                                 {"at", "2000-01-01T00:00:00.000"},
                                 {"folder", true}});
    writeIndex(QJsonDocument(array).toJson());

    EXPECT_TRUE(runSync(trash.all()).isEmpty());
    runSync(trash.purge());
    runSync(trash.rows());
    EXPECT_EQ(dir.read("victim.txt"), "precious");
    EXPECT_EQ(dir.read("root/sibling.txt"), "mine");
    EXPECT_TRUE(QFileInfo(bin).isDir());
}

TEST_F(TrashTest, ATornIndexIsKeptAsideWholeAndWhatCouldBeReadLivesOn)
{
    const QString kept = file(".NorvoRecycleBin/1767261600000000_kept.txt", "kept");
    // The text breaks off inside the second element, as after an interrupted write. The first
    // element is complete and must still be read.
    const QByteArray torn = QString(R"([{"bin":"%1","from":"%2/kept.txt","at":"2026-01-01T10:00:00.000","folder":false},{"bin":"x","from":)")
                                .arg(kept, root)
                                .toUtf8();
    writeIndex(torn);
    const QString a = file("a.txt", "keep me");
    // The complaint about the damaged index goes to stderr, so it is captured around this one
    // call.
    testing::internal::CaptureStderr();
    const auto listed = runSync(trash.all());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("trash: "), std::string::npos) << log;
    ASSERT_EQ(listed.size(), 1);
    // The item is in the bin and would be listed even with no entry, so its presence proves
    // little. The known origin and the recorded flag show that the entry itself was saved from the
    // torn text.
    EXPECT_EQ(listed.first().from, root + "/kept.txt");
    EXPECT_TRUE(listed.first().recorded);

    // This put has to write a new index. The damaged bytes must survive under an index.json.bad
    // name, while the new index holds the rescued entry and the new one, two in all.
    runSync(trash.putAll({a}));
    const QStringList aside = QDir(bin).entryList({"index.json.bad.*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(dir.read("root/.NorvoRecycleBin/" + aside.first()), torn);
    EXPECT_EQ(index().size(), 2);
    EXPECT_EQ(runSync(trash.all()).size(), 2);
}

TEST_F(TrashTest, WhenTheIndexCannotBeWrittenTheItemStaysWhereItWas)
{
    runSync(trash.putAll({file("first.txt")}));
    const QByteArray before = indexBytes();
    // The index is replaced through a temporary file beside it; a folder in
    // that place makes the write fail as a full disk would.
    QDir().mkpath(bin + "/index.json.tmp." + QString::number(::getpid()));
    const QString a = file("a.txt", "keep me");
    // The entry is written before the item is moved. When that write fails the move is not tried,
    // so the file keeps its place and the old index keeps its bytes.
    EXPECT_THROW(runSync(trash.putAll({a})), FileSystemError);
    EXPECT_EQ(dir.read("root/a.txt"), "keep me");
    EXPECT_EQ(indexBytes(), before);
    QDir(bin + "/index.json.tmp." + QString::number(::getpid())).removeRecursively();
}

// An entry is recorded ahead of its move, so when the move fails it has to be taken out again. Of
// the three paths a.txt is put, missing.txt fails and its entry goes, and b.txt is not reached;
// one entry remains. The signal is still sent, because one item did move before the throw.
TEST_F(TrashTest, AFailedMoveDropsTheEntryItRecorded)
{
    const QString missing = root + "/missing.txt";
    const QString a = file("a.txt");
    // The second path is gone: put stops there, the first one stays done.
    QSignalSpy changed(&trash, &NorvoTrash::changed);
    EXPECT_THROW(runSync(trash.putAll({a, missing, file("b.txt")})), FileSystemError);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(index().size(), 1);
    EXPECT_TRUE(exists(root + "/b.txt"));
}

TEST_F(TrashTest, LongAndNonUtf8NamesComeBackExactly)
{
    const QString longName = QString(240, QChar(u'é')) + ".txt"; // 484 bytes in UTF-8
    // The byte E9 standing alone is not valid UTF-8, so this file is made with open() on raw bytes
    // instead of through a QString.
    const QByteArray oddBytes = TrashPaths::toNative(root) + "/caf\xe9.txt";
    const int fd = ::open(oddBytes.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "latin", 5), 5);
    ::close(fd);
    // Too long for any file system: make it as long as the file system takes.
    QString fitting = longName;
    // Each é takes two bytes, so dropping 115 of the 240 leaves 125 × 2 + 4 = 254 bytes, the first
    // size within the limit of 255.
    while (TrashPaths::toNative(fitting).size() > 255)
        fitting.remove(0, 1);
    const QString longPath = file(fitting, "long");
    const QString oddPath = TrashPaths::fromNative(oddBytes);

    const auto entries = runSync(trash.putAll({longPath, oddPath}));
    ASSERT_EQ(entries.size(), 2);
    // A microsecond of 16 digits and an underscore would add 17 bytes to the 254, giving 271. The
    // name in the bin therefore has to be cut, while from keeps the full name for the way back.
    EXPECT_LE(TrashPaths::toNative(TrashPaths::nameOf(entries[0].bin)).size(), 255);
    EXPECT_EQ(entries[0].from, longPath);

    // Read back from the file, not from memory.
    const auto listed = runSync(trash.all());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(runSync(trash.restore(listed)).done, 2);
    EXPECT_EQ(dir.read("root/" + fitting), "long");
    QFile odd(QFile::decodeName(oddBytes));
    ASSERT_TRUE(TrashPaths::entity(oddPath).exists());
    EXPECT_TRUE(index().isEmpty());
}

TEST_F(TrashTest, RowsCarryNamesPlacesSizesAndTheirDeadline)
{
    const QDateTime put(QDate(2026, 3, 1), QTime(12, 0));
    // The clock stands still for all three puts, so newest first has to follow the order in which
    // they were put, not the passing of time.
    Clock::Override now(put);
    runSync(trash.putAll({file("Work/a.txt", "12345"), dir.folder("root/Work/sub"), file("top.txt")}));
    const auto rows = runSync(trash.rows());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, "top.txt"); // newest first
    // The place is the name of the folder the item came from. For an item lying directly in the
    // root that is the root's own name.
    EXPECT_EQ(rows[0].place, "root");
    EXPECT_EQ(rows[2].name, "a.txt");
    EXPECT_EQ(rows[2].place, "Work");
    EXPECT_EQ(rows[2].size, 5);
    EXPECT_TRUE(rows[1].folder);
    // A folder has no size at all, which a view can tell apart from a size of zero.
    EXPECT_FALSE(rows[1].size.has_value());
    EXPECT_TRUE(rows[2].id.startsWith("trash:" + bin));
    EXPECT_EQ(rows[2].goesAt, rows[2].at.addDays(7));

    EXPECT_EQ(runSync(trash.restoreRows({rows[2]})).done, 1);
    runSync(trash.eraseRows({rows[0]}));
    // Three items less one put back and one erased leaves the folder.
    EXPECT_EQ(runSync(trash.all()).size(), 1);
    EXPECT_EQ(dir.read("root/Work/a.txt"), "12345");
}

// Each process makes 200 separate puts, and each put reads, changes and replaces the same index.
// If two of these steps overlapped, the later write would drop the other's entry and the total
// would fall below 400. Both sides also use the same file names, so names in the bin can clash
// too.
TEST_F(TrashTest, TwoRunningCopiesPuttingIntoOneBinLoseNoEntry)
{
    constexpr int kEach = 200;
    QStringList first, second;
    for (int i = 0; i < kEach; ++i) {
        first << file(QString("p1/f%1.txt").arg(i));
        second << file(QString("p2/f%1.txt").arg(i));
    }
    QProcess a, b;
    a.start(NORVO_TRASH_PUT_TOOL, QStringList{root} + first);
    b.start(NORVO_TRASH_PUT_TOOL, QStringList{root} + second);
    // Waiting for one process does not hold up the other, as both were started before the first
    // wait.
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    EXPECT_EQ(index().size(), 2 * kEach);
    EXPECT_EQ(runSync(trash.all()).size(), 2 * kEach);
}

// ------------------------------------------------------------ under bad luck

TEST_F(TrashTest, ARewriteKeepsEveryElementItCouldNotUseUnchanged)
{
    // Three elements the bin cannot use: a date that does not parse, a bin that is a number, and a
    // path outside this bin. They may mean something to another program, so a rewrite has to carry
    // them along.
    const QByteArray badAt = QString(R"({"bin":"%1/1767261600000000_a.txt","from":"%2/a.txt","at":"soon","folder":false})")
                                 .arg(bin, root)
                                 .toUtf8();
    const QByteArray badBin =
        QString(R"({"bin":7,"from":"%1/b.txt","at":"2026-01-01T10:00:00.000","folder":false,"extra":{"k":[1,2]}})")
            .arg(root)
            .toUtf8();
    const QByteArray foreign = R"({"bin":"/elsewhere/1_c.txt","from":"/elsewhere/c.txt","at":"2026-01-01T10:00:00.000"})";
    writeIndex("[" + badAt + ",\n  " + badBin + "," + foreign + "]");

    runSync(trash.putAll({file("new.txt")}));
    const QByteArray text = indexBytes();
    // These compare raw text. Parsing an element and writing it again would sort its keys and
    // change the bytes, so the original text itself must have been copied.
    EXPECT_TRUE(text.contains(badAt)) << text.toStdString();
    EXPECT_TRUE(text.contains(badBin)) << text.toStdString();
    EXPECT_TRUE(text.contains(foreign)) << text.toStdString();
    EXPECT_EQ(index().size(), 4);
    const auto listed = runSync(trash.all());
    EXPECT_EQ(listed.size(), 1);
    runSync(trash.erase(listed));
    // The index held three unusable elements and the new one, four in all. Erasing the single
    // listed entry brings it back to the three.
    EXPECT_EQ(index().size(), 3) << "erasing the readable entry keeps the others";
}

TEST_F(TrashTest, OneStrayByteSpoilsNothingAndLeadsBackToItsExactName)
{
    // Another program wrote a Latin-1 name raw into the index.
    const QByteArray oddName = "caf\xe9.txt";
    const QByteArray binName = "1767261600000000_" + oddName;
    const QByteArray nativeBin = TrashPaths::toNative(bin);
    QDir().mkpath(bin);
    const QByteArray oddPath = nativeBin + "/" + binName;
    const int fd = ::open(oddPath.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const QString clean = file(".NorvoRecycleBin/1767261600000001_clean.txt");
    // The index is joined from bytes, because going through QString and toUtf8 would not write the
    // lone E9 byte as it is. Strict JSON parsing refuses a text with invalid UTF-8 as a whole, yet
    // both entries are expected here.
    writeIndex("[{\"bin\":\"" + nativeBin + "/" + binName + "\",\"from\":\"" + TrashPaths::toNative(root) + "/" +
               oddName + "\",\"at\":\"2026-01-01T10:00:00.000\",\"folder\":false}," +
               QString(R"({"bin":"%1","from":"%2/clean.txt","at":"2026-01-01T10:00:00.000","folder":false}])")
                   .arg(clean, root)
                   .toUtf8());

    const auto listed = runSync(trash.all());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_TRUE(std::all_of(listed.begin(), listed.end(), [](const TrashEntry& e) { return e.recorded; }));
    const auto odd = std::find_if(listed.begin(), listed.end(),
                                  [](const TrashEntry& e) { return e.from.endsWith("txt") && !e.from.endsWith("clean.txt"); });
    ASSERT_NE(odd, listed.end());
    // Compared as native bytes: the name must lead back to the very same file, and one that only
    // looks alike on screen would not.
    EXPECT_EQ(TrashPaths::toNative(odd->from), TrashPaths::toNative(root) + "/" + oddName);
    EXPECT_EQ(runSync(trash.restore({*odd})).done, 1);
    EXPECT_TRUE(TrashPaths::entity(TrashPaths::fromNative(TrashPaths::toNative(root) + "/" + oddName)).exists());
}

// Neither side is taken as the whole truth. Items without an entry are listed; an entry whose item
// is missing is not, but it stays in the index unless its original is still at home. So two rows
// are shown, and of the two entries only the one for lost.txt remains.
TEST_F(TrashTest, ListingReconcilesTheIndexWithTheItemsInTheBin)
{
    // In the bin with no entry: shown under its own name, origin unknown.
    const QString stray = file(".NorvoRecycleBin/1767261600000000_note.txt", "stray");
    const QString plain = file(".NorvoRecycleBin/dropped here", "by hand");
    // An entry whose item is gone and whose original is gone too: not offered.
    // One whose original is still at home: the put never moved it, so it goes.
    const QString home = file("home.txt", "never moved");
    writeIndex(QString(R"([{"bin":"%1/1767261600000001_lost.txt","from":"%2/lost.txt","at":"2026-01-01T10:00:00.000","folder":false},)"
                       R"({"bin":"%1/1767261600000002_home.txt","from":"%3","at":"2026-01-01T10:00:00.000","folder":false}])")
                   .arg(bin, root, home)
                   .toUtf8());
    Clock::Override now(QDateTime(QDate(2026, 1, 2), QTime(10, 0)));

    const auto rows = runSync(trash.rows());
    QStringList names;
    for (const TrashRow& r : rows) {
        names << r.name;
        EXPECT_TRUE(r.place.isEmpty()) << r.name.toStdString();
    }
    names.sort();
    // The microsecond and underscore are cut from 1767261600000000_note.txt, while "dropped here"
    // has no such start and is shown whole.
    EXPECT_EQ(names, (QStringList{"dropped here", "note.txt"}));
    EXPECT_EQ(trash.knownCount(), 2);
    // Reading the rows has already rewritten the index, so a listing is not free of side effects.
    ASSERT_EQ(index().size(), 1) << indexBytes().toStdString();
    EXPECT_TRUE(index().first().toObject()["from"].toString().endsWith("lost.txt"));

    // With no known origin, the items come back to the top of the root that owns the bin.
    const auto outcome = runSync(trash.restoreRows(rows));
    EXPECT_EQ(outcome.done, 2);
    EXPECT_EQ(dir.read("root/note.txt"), "stray");
    EXPECT_EQ(dir.read("root/dropped here"), "by hand");
    EXPECT_EQ(dir.read("root/home.txt"), "never moved");
    EXPECT_FALSE(exists(stray));
    EXPECT_FALSE(exists(plain));
}

// The path to put back to comes from the index, so it is checked again before anything moves. The
// first climbs out with "..", the second passes through a link, and the third would create a
// missing folder beyond that link. Each is reported as a failed item without a throw, and item,
// entry and outside folder stay untouched, so the next round can reuse the same item.
TEST_F(TrashTest, PuttingBackNeverLeavesTheDriveOfTheBin)
{
    const QString outside = dir.folder("outside");
    QFile::link(outside, root + "/link");
    const QString item = file(".NorvoRecycleBin/1767261600000000_x.txt", "x");
    const QString froms[] = {root + "/sub/../../outside/x.txt", root + "/./link/x.txt", root + "/link/deeper/x.txt"};
    for (const QString& from : froms) {
        SCOPED_TRACE(from.toStdString());
        TrashEntry e;
        e.bin = item;
        e.from = from;
        e.atMicros = 1767261600000000;
        writeIndex("[" + QJsonDocument(QJsonArray{e.toJson()}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + "]");
        const auto outcome = runSync(trash.restore({e}));
        EXPECT_EQ(outcome.done, 0);
        ASSERT_EQ(outcome.failed.size(), 1);
        EXPECT_EQ(outcome.failed.first().name, "x.txt");
        EXPECT_TRUE(exists(item));
        EXPECT_EQ(index().size(), 1);
        EXPECT_TRUE(QDir(outside).isEmpty());
    }
}

TEST_F(TrashTest, ABinNameTakenByAnotherRunningCopyIsNeverReused)
{
    const QDateTime put(QDate(2026, 2, 1), QTime(9, 0));
    Clock::Override now(put);
    // The clock counts milliseconds here, so three zeros are added to get the microsecond the put
    // will try first.
    const qint64 micros = put.toMSecsSinceEpoch() * 1000;
    // The other copy put its own a.txt in this very microsecond.
    const QString theirs = file(".NorvoRecycleBin/" + QString::number(micros) + "_a.txt", "theirs");
    writeIndex(QString(R"([{"bin":"%1","from":"%2/other/a.txt","at":"%3","folder":false}])")
                   .arg(theirs, root, TrashEntry::formatAt(micros))
                   .toUtf8());
    // And a third item sits under the next microsecond's name with no entry.
    file(".NorvoRecycleBin/" + QString::number(micros + 1) + "_a.txt", "unlisted");

    const auto mine = runSync(trash.putAll({file("a.txt", "mine")}));
    ASSERT_EQ(mine.size(), 1);
    EXPECT_NE(mine.first().bin, theirs);
    // The first name is taken by a listed item and the next by an unlisted one, so the put moves
    // on to micros + 2. Looking in the index alone would have missed the second and overwritten
    // its file.
    EXPECT_EQ(QFileInfo(mine.first().bin).fileName(), QString::number(micros + 2) + "_a.txt");
    EXPECT_EQ(dir.read("root/.NorvoRecycleBin/" + QFileInfo(theirs).fileName()), "theirs");
    runSync(trash.erase(mine));
    EXPECT_EQ(dir.read("root/.NorvoRecycleBin/" + QFileInfo(theirs).fileName()), "theirs");
    EXPECT_EQ(index().size(), 1);
}

// Two entries share one file, so erasing the first may remove only its record. The file must stay
// as long as the other entry needs it, and putting that one back then moves it to its own origin.
TEST_F(TrashTest, EraseAndPutBackActOnExactlyTheEntryAsked)
{
    // An index that an older copy left with two entries for one item.
    const QString item = file(".NorvoRecycleBin/1767261600000000_a.txt", "shared");
    writeIndex(QString(R"([{"bin":"%1","from":"%2/one/a.txt","at":"2026-01-01T10:00:00.000","folder":false},)"
                       R"({"bin":"%1","from":"%2/two/a.txt","at":"2026-01-01T10:00:00.000","folder":false}])")
                   .arg(item, root)
                   .toUtf8());
    auto listed = runSync(trash.all());
    ASSERT_EQ(listed.size(), 2);
    // Both entries have the same time, so the test finds them by origin and does not rely on their
    // order.
    const TrashEntry one = listed.first().from.contains("/one/") ? listed[0] : listed[1];
    const TrashEntry two = listed.first().from.contains("/one/") ? listed[1] : listed[0];
    EXPECT_EQ(runSync(trash.erase({one})).done, 1);
    EXPECT_TRUE(exists(item)) << "the other entry's item was deleted";
    ASSERT_EQ(index().size(), 1);
    EXPECT_EQ(runSync(trash.restore({two})).done, 1);
    EXPECT_EQ(dir.read("root/two/a.txt"), "shared");
}

// If the bin were followed through the link, puts would write into a folder that belongs to
// something else. A put throws and says why, whereas a listing simply comes back empty.
TEST_F(TrashTest, ABinThatIsALinkIsRefusedAndNothingGoesThroughIt)
{
    const QString elsewhere = dir.folder("elsewhere");
    const QString theirIndex = dir.file("elsewhere/index.json", "not yours");
    ASSERT_TRUE(QFile::link(elsewhere, bin));
    const QString a = file("a.txt", "keep me");
    try {
        runSync(trash.putAll({a}));
        ADD_FAILURE() << "a put through a linked bin succeeded";
    } catch (const FileSystemError& e) {
        EXPECT_TRUE(e.message().contains("link")) << e.message().toStdString();
    }
    EXPECT_EQ(dir.read("root/a.txt"), "keep me");
    EXPECT_EQ(dir.read("elsewhere/index.json"), "not yours");
    // The folder behind the link must not even gain a temporary or other helper file.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList{"index.json"});
    EXPECT_TRUE(runSync(trash.all()).isEmpty());
}

TEST_F(TrashTest, LinksInsideTheBinAreNeverWrittenThrough)
{
    runSync(trash.putAll({file("first.txt")}));
    const QString victim = dir.file("victim.txt", "precious");
    // A planted temporary and index that point at someone else's file.
    ASSERT_TRUE(QFile::link(victim, bin + "/index.json.tmp." + QString::number(::getpid())));
    // The planted link has the temporary name this process will use, since that name ends in its
    // process id. The put has to get past it and still record its entry without opening the link's
    // target.
    runSync(trash.putAll({file("second.txt")}));
    EXPECT_EQ(dir.read("victim.txt"), "precious");
    EXPECT_EQ(index().size(), 2);

    QFile::remove(bin + "/index.json");
    ASSERT_TRUE(QFile::link(victim, bin + "/index.json"));
    runSync(trash.putAll({file("third.txt")}));
    EXPECT_EQ(dir.read("victim.txt"), "precious");
    // A new index replaces the link itself, so afterwards index.json is a plain file.
    EXPECT_FALSE(QFileInfo(bin + "/index.json").isSymLink());
}

TEST_F(TrashTest, AgesComeFromTheInstantInTheNameNotFromTheLocalTime)
{
    const QDateTime put(QDate(2026, 5, 1), QTime(12, 0));
    const qint64 micros = put.toMSecsSinceEpoch() * 1000;
    // The local time was written a day earlier than the instant, as after
    // moving a day's worth of zones: by "at" the item is 7½ days old.
    const QString item = file(".NorvoRecycleBin/" + QString::number(micros) + "_a.txt");
    writeIndex(QString(R"([{"bin":"%1","from":"%2/a.txt","at":"%3","folder":false}])")
                   .arg(item, root, TrashEntry::formatAt(micros - qint64(24) * 3600 * 1000000))
                   .toUtf8());
    Clock::Override now(put.addDays(6).addSecs(12 * 3600));
    // By the instant in the name the item is 6½ days old and stays. Its deadline is counted from
    // that instant as well, while the shown date comes from the stored text.
    EXPECT_EQ(runSync(trash.purge()), 0);
    const auto rows = runSync(trash.rows());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().goesAt, put.addDays(7));
    EXPECT_EQ(rows.first().at, put.addDays(-1)) << "the stored local time is what is shown";
}

TEST_F(TrashTest, EachItemThatCannotGoIsToldWithItsReasonAndKeepsItsEntry)
{
    // Permission bits do not hold back root, so the test is skipped where they have no effect.
    norvo::test::PlainUser user(dir.path());
    if (!user.permissionsApply())
        GTEST_SKIP() << "permissions cannot be made to apply here";
    const QString locked = dir.folder("root/locked");
    const auto entries = runSync(trash.putAll({file("locked/a.txt", "a"), file("b.txt", "b")}));
    ASSERT_EQ(entries.size(), 2);
    // Locked only after the put, which had to take a.txt out of this folder. The mode is restored
    // right after the call and before the checks, so a failed assertion cannot leave the folder
    // locked.
    ASSERT_EQ(::chmod(TrashPaths::toNative(locked).constData(), 0555), 0);
    const auto outcome = runSync(trash.restore(entries));
    ::chmod(TrashPaths::toNative(locked).constData(), 0755);
    // One failure does not stop the rest: b.txt comes back, and a.txt is reported with the
    // system's reason.
    EXPECT_EQ(outcome.done, 1);
    ASSERT_EQ(outcome.failed.size(), 1);
    EXPECT_EQ(outcome.failed.first().name, "a.txt");
    EXPECT_TRUE(outcome.failed.first().message.contains("Permission denied")) << outcome.failed.first().message.toStdString();
    EXPECT_EQ(index().size(), 1);
    EXPECT_EQ(runSync(trash.all()).size(), 1);
}

TEST_F(TrashTest, ATrashedFolderWithReadOnlyFoldersInsideErasesCompletely)
{
    norvo::test::PlainUser user(dir.path());
    if (!user.permissionsApply())
        GTEST_SKIP() << "permissions cannot be made to apply here";
    const QString folder = dir.folder("root/project/deep/er");
    file("project/deep/er/x.txt");
    ::chmod(TrashPaths::toNative(folder).constData(), 0555);
    ::chmod(TrashPaths::toNative(root + "/project/deep").constData(), 0500);
    const auto entries = runSync(trash.putAll({root + "/project"}));
    ASSERT_EQ(entries.size(), 1);
    const auto outcome = runSync(trash.erase(entries));
    EXPECT_EQ(outcome.done, 1);
    EXPECT_TRUE(outcome.failed.isEmpty());
    EXPECT_FALSE(exists(entries.first().bin));
    EXPECT_TRUE(index().isEmpty());
}

// The free name needs " (2)", four bytes more, which would make 259. The stem has to be shortened
// for the name to fit into 255 bytes, and the twin must keep its own.
TEST_F(TrashTest, PuttingBackALongNameBesideItsTwinFitsTheNameLength)
{
    QString name = QString(251, QChar('n')) + ".txt"; // 255 bytes: the longest there is
    const auto entries = runSync(trash.putAll({file(name, "old")}));
    file(name, "new");
    EXPECT_EQ(runSync(trash.restore(entries)).done, 1);
    const QStringList names = QDir(root).entryList({"n*"}, QDir::Files);
    ASSERT_EQ(names.size(), 2);
    for (const QString& n : names)
        EXPECT_LE(TrashPaths::toNative(n).size(), 255);
    EXPECT_TRUE(index().isEmpty());
}

} // namespace
