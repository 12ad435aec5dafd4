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
#include "support/run_sync.h"
#include "support/test_dir.h"

#include <fcntl.h>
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
    NorvoTrash trash{[this]() -> QCoro::Task<QStringList> { co_return QStringList{root}; }};

    QString file(const QString& relative, const QByteArray& bytes = "x")
    {
        return dir.file("root/" + relative, bytes);
    }
    QByteArray indexBytes() const { return dir.read("root/.NorvoRecycleBin/index.json"); }
    QJsonArray index() const { return QJsonDocument::fromJson(indexBytes()).array(); }
    void writeIndex(const QByteArray& text)
    {
        QDir().mkpath(bin);
        dir.file("root/.NorvoRecycleBin/index.json", text);
    }
    static bool exists(const QString& path) { return TrashPaths::entity(path).exists(); }
};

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
    const auto entries = runSync(trash.putAll({a, folder}, [&](const QString& n) { heard << n; }));

    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(heard, (QStringList{"a.txt", "sub"}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(exists(a));
    EXPECT_TRUE(entries[0].bin.startsWith(bin + "/"));
    EXPECT_TRUE(entries[0].bin.endsWith("_a.txt"));
    EXPECT_EQ(QFileInfo(entries[0].bin).fileName(), QString::number(entries[0].atMicros) + "_a.txt");
    EXPECT_TRUE(entries[1].folder);
    EXPECT_TRUE(exists(entries[1].bin + "/inner.txt"));

    const QByteArray text = indexBytes();
    EXPECT_TRUE(text.startsWith("[{\"bin\":")) << text.toStdString();
    const qsizetype bin = text.indexOf("\"bin\""), from = text.indexOf("\"from\""),
                    at = text.indexOf("\"at\""), isFolder = text.indexOf("\"folder\"");
    EXPECT_TRUE(bin < from && from < at && at < isFolder) << text.toStdString();
    EXPECT_FALSE(text.contains('\n'));
    EXPECT_EQ(index().size(), 2);
    EXPECT_EQ(runSync(trash.all()).size(), 2);
}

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
    EXPECT_EQ(runSync(trash.restore(first)), 1);
    EXPECT_EQ(dir.read("root/a/x (3).txt"), "old");
    EXPECT_EQ(dir.read("root/a/x.txt"), "new");

    const QString y = file("gone/y.txt", "y");
    const auto second = runSync(trash.putAll({y}));
    QDir(root + "/gone").removeRecursively();
    EXPECT_EQ(runSync(trash.restore(second)), 1);
    EXPECT_EQ(dir.read("root/gone/y.txt"), "y");
    EXPECT_TRUE(index().isEmpty());
}

TEST_F(TrashTest, AnItemRemovedFromTheBinByHandIsNotCountedAndItsEntryGoes)
{
    const auto entries = runSync(trash.putAll({file("a.txt")}));
    QFile::remove(entries.first().bin);
    EXPECT_EQ(runSync(trash.restore(entries)), 0);
    EXPECT_TRUE(index().isEmpty());
}

TEST_F(TrashTest, AFailedPutBackKeepsTheEntryAndIsNotCounted)
{
    const auto entries = runSync(trash.putAll({file("place/x.txt", "kept")}));
    // The old folder's place is now taken by a file: nothing can go there.
    QDir(root + "/place").removeRecursively();
    file("place", "a file now");
    EXPECT_EQ(runSync(trash.restore(entries)), 0);
    EXPECT_TRUE(exists(entries.first().bin));
    ASSERT_EQ(index().size(), 1);
    EXPECT_EQ(runSync(trash.all()).first().bin, entries.first().bin);
}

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
    EXPECT_TRUE(QDir(bin).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden)
                    .filter(QRegularExpression("_a\\.txt$")).isEmpty());
}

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

TEST_F(TrashTest, ATornIndexIsReportedAndNeverOverwritten)
{
    writeIndex(R"([{"bin":"x","from":)");
    const QByteArray before = indexBytes();
    const QString a = file("a.txt", "keep me");
    testing::internal::CaptureStderr();
    EXPECT_TRUE(runSync(trash.all()).isEmpty());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("trash: "), std::string::npos) << log;
    EXPECT_THROW(runSync(trash.putAll({a})), FileSystemError);
    EXPECT_EQ(dir.read("root/a.txt"), "keep me") << "the item moved although its entry could not be kept";
    runSync(trash.purge());
    EXPECT_EQ(indexBytes(), before);
}

TEST_F(TrashTest, WhenTheIndexCannotBeWrittenTheItemStaysWhereItWas)
{
    runSync(trash.putAll({file("first.txt")}));
    const QByteArray before = indexBytes();
    // The index is replaced through a temporary file beside it; a folder in
    // that place makes the write fail as a full disk would.
    QDir().mkpath(bin + "/index.json.tmp." + QString::number(::getpid()));
    const QString a = file("a.txt", "keep me");
    EXPECT_THROW(runSync(trash.putAll({a})), FileSystemError);
    EXPECT_EQ(dir.read("root/a.txt"), "keep me");
    EXPECT_EQ(indexBytes(), before);
    QDir(bin + "/index.json.tmp." + QString::number(::getpid())).removeRecursively();
}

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
    const QByteArray oddBytes = TrashPaths::toNative(root) + "/caf\xe9.txt";
    const int fd = ::open(oddBytes.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "latin", 5), 5);
    ::close(fd);
    // Too long for any file system: make it as long as the file system takes.
    QString fitting = longName;
    while (TrashPaths::toNative(fitting).size() > 255)
        fitting.remove(0, 1);
    const QString longPath = file(fitting, "long");
    const QString oddPath = TrashPaths::fromNative(oddBytes);

    const auto entries = runSync(trash.putAll({longPath, oddPath}));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_LE(TrashPaths::toNative(TrashPaths::nameOf(entries[0].bin)).size(), 255);
    EXPECT_EQ(entries[0].from, longPath);

    // Read back from the file, not from memory.
    const auto listed = runSync(trash.all());
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(runSync(trash.restore(listed)), 2);
    EXPECT_EQ(dir.read("root/" + fitting), "long");
    QFile odd(QFile::decodeName(oddBytes));
    ASSERT_TRUE(TrashPaths::entity(oddPath).exists());
    EXPECT_TRUE(index().isEmpty());
}

TEST_F(TrashTest, RowsCarryNamesPlacesSizesAndTheirDeadline)
{
    const QDateTime put(QDate(2026, 3, 1), QTime(12, 0));
    Clock::Override now(put);
    runSync(trash.putAll({file("Work/a.txt", "12345"), dir.folder("root/Work/sub"), file("top.txt")}));
    const auto rows = runSync(trash.rows());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].name, "top.txt"); // newest first
    EXPECT_EQ(rows[0].place, "root");
    EXPECT_EQ(rows[2].name, "a.txt");
    EXPECT_EQ(rows[2].place, "Work");
    EXPECT_EQ(rows[2].size, 5);
    EXPECT_TRUE(rows[1].folder);
    EXPECT_FALSE(rows[1].size.has_value());
    EXPECT_TRUE(rows[2].id.startsWith("trash:" + bin));
    EXPECT_EQ(rows[2].goesAt, rows[2].at.addDays(7));

    EXPECT_EQ(runSync(trash.restoreRows({rows[2]})), 1);
    runSync(trash.eraseRows({rows[0]}));
    EXPECT_EQ(runSync(trash.all()).size(), 1);
    EXPECT_EQ(dir.read("root/Work/a.txt"), "12345");
}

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
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    EXPECT_EQ(index().size(), 2 * kEach);
    EXPECT_EQ(runSync(trash.all()).size(), 2 * kEach);
}

} // namespace
