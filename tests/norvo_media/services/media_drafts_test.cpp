/*
 * Tests how MediaDrafts saves, loads and clears drafts, by controlling when its writes may go on.
 * Under a temporary root folder, one hook stops each write at a gate and another notes the file
 * and the number n of each record that reached the disk. A test typically holds the gate, waits
 * until a write stands at it, makes further calls and then lets go. The list of numbers shows
 * which records were written and which were skipped, and the draft file is read directly, under a
 * name worked out without the store.
 */
#include <atomic>
#include <chrono>
#include <memory>

#include <QCryptographicHash>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>

#include <gtest/gtest.h>

#include "norvo_media/services/media_drafts.h"
#include "platform/failing_writes.h"
#include "platform/platform_folders.h"
#include "support/plain_user.h"
#include "support/read_only_folder.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

const QString kClip = QStringLiteral("/home/me/Videos/holiday.mp4");

// The number n tells records apart in the list of writes; "muted" is true for even n.
QJsonObject record(int n)
{
    return QJsonObject{{QStringLiteral("n"), n}, {QStringLiteral("muted"), n % 2 == 0}};
}

// Sets the flag only once the clear has finished, so a test can see whether it is still waiting.
// The path is taken by value because the coroutine can outlive the caller's argument, and the flag
// must live until the task ends.
QCoro::Task<void> clearThenMark(QString path, bool* cleared)
{
    QCoro::Task<void> clearing = MediaDrafts::instance().clear(path);
    co_await std::move(clearing);
    *cleared = true;
}

// Holds the writes of the drafts at their start until the test lets them go.
class WriteGate
{
public:
    // Stays on for the rest of the test; later writes pass only on permits from release().
    void hold() { m_holding = true; }
    // Permits are counted, so spare ones let later writes through without waiting.
    void release(int writes = 1) { m_gate.release(writes); }
    // On the worker.
    void pass()
    {
        // Announced before blocking, so that waitForWrite() returns while the write is still held.
        // Writes are counted even when the gate is open, so a test that waits for a particular
        // write must first have taken the arrivals before it. The 20 second limit keeps a failed
        // test from blocking the worker for good.
        m_entered.release();
        if (m_holding)
            m_gate.tryAcquire(1, 20000);
    }
    // True once a write has come to the gate.
    bool waitForWrite() { return m_entered.tryAcquire(1, 10000); }

private:
    // Set by the test's thread and read on the worker.
    std::atomic<bool> m_holding = false;
    QSemaphore m_gate;
    QSemaphore m_entered;
};

class MediaDraftsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PlatformFolders::setRootForTesting(root.path());
        // The first hook shares ownership of the gate, so the gate lives as long as the hook does.
        // The second holds a bare pointer to the fixture and has to be removed before the fixture
        // goes.
        MediaDrafts::instance().setHooksForTesting({
            [gate = gate] { gate->pass(); },
            [this](const QString& file, const QJsonObject& written) {
                files.append(file);
                writes.append(written.value(QStringLiteral("n")).toInt());
            },
        });
    }
    void TearDown() override
    {
        // The order matters: a write still held must be let go before the store can become quiet,
        // and only then may the hooks and the root folder be taken away. Otherwise a late write
        // could call into a dead fixture or land outside the test folder.
        gate->release(100);
        EXPECT_TRUE(test::waitUntilQuiet());
        MediaDrafts::instance().setHooksForTesting({});
        PlatformFolders::setRootForTesting(QString());
    }

    QString draftsFolder() const { return root.path() + QStringLiteral("/support/drafts"); }
    // Worked out here from the path's bytes, not asked of the store.
    QString draftOf(const QString& path) const
    {
        // SHA-1 gives 40 hex digits, of which the first 20 go into the name. A change of this
        // scheme in the store would leave existing drafts unfound, and shows here as a missing
        // file.
        const QByteArray digest =
            QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex();
        return draftsFolder() + QStringLiteral("/video_edit-") +
               QString::fromLatin1(digest.left(20)) + QStringLiteral(".json");
    }
    // Gives an empty object for a missing or unreadable file, which equals no record(n).
    QJsonObject onDisk(const QString& path) const
    {
        QFile file(draftOf(path));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }
    QStringList leftovers() const
    {
        // Hidden files are listed too, so a temporary file whose name starts with a dot is not
        // overlooked.
        return QDir(draftsFolder())
            .entryList({QStringLiteral("*.tmp*")}, QDir::Files | QDir::Hidden);
    }

    test::TestDir root;
    std::shared_ptr<WriteGate> gate = std::make_shared<WriteGate>();
    QList<int> writes;
    QStringList files;
};

TEST_F(MediaDraftsTest, TenSavesWhileAWriteRunsLeadToOneMoreWriteWithTheTenth)
{
    gate->hold();
    MediaDrafts& drafts = MediaDrafts::instance();
    drafts.save(kClip, record(1));
    // Record 1 must stand at the gate before the others come, or it could be replaced while still
    // waiting its turn.
    ASSERT_TRUE(gate->waitForWrite());
    for (int n = 2; n <= 10; ++n)
        drafts.save(kClip, record(n));
    // Two permits would do. The spare ones let any surplus write finish, so that it shows up in
    // the list.
    gate->release(10);

    ASSERT_TRUE(test::waitUntil([&] { return writes.size() >= 2; }));
    ASSERT_TRUE(test::waitUntilQuiet());
    EXPECT_EQ(writes, QList<int>({1, 10}));
    EXPECT_EQ(files, QStringList({draftOf(kClip), draftOf(kClip)}));
    EXPECT_EQ(onDisk(kClip), record(10));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
}

TEST_F(MediaDraftsTest, LoadRightAfterSaveGivesTheRecordBeforeItIsOnDisk)
{
    gate->hold();
    MediaDrafts& drafts = MediaDrafts::instance();
    drafts.save(kClip, record(1));
    ASSERT_TRUE(gate->waitForWrite());
    drafts.save(kClip, record(2));
    // Record 1 is held at the gate and record 2 waits behind it, so the newest record can only
    // come from memory.
    EXPECT_EQ(test::runSync(drafts.load(kClip)), record(2));
    EXPECT_FALSE(QFile::exists(draftOf(kClip)));

    gate->release(2);
    ASSERT_TRUE(test::waitUntil([&] { return writes.size() == 2; }));
    ASSERT_TRUE(test::waitUntilQuiet());
    // Now read from the file itself.
    EXPECT_EQ(test::runSync(drafts.load(kClip)), record(2));
    EXPECT_EQ(test::runSync(drafts.load(QStringLiteral("/never/edited.mp4"))), std::nullopt);
}

TEST_F(MediaDraftsTest, ADraftFileThatIsNoObjectLoadsAsNone)
{
    // Valid JSON that is no object counts as no draft without a word in the log; text that does
    // not parse, the empty file included, is logged once.
    struct Case
    {
        QByteArray content;
        bool logged;
    } cases[] = {
        {R"({"n": 5, "texts": []})", false},
        {"[1, 2, 3]", false},
        {"{\"n\": 5", true},
        {"", true},
    };
    QDir().mkpath(draftsFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.toStdString());
        const test::DebugLogLines log;
        QFile file(draftOf(kClip));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        // Closing flushes the bytes, so that the load sees the whole content.
        file.close();
        const std::optional<QJsonObject> loaded =
            test::runSync(MediaDrafts::instance().load(kClip));
        if (c.content.startsWith('{') && !c.logged)
            EXPECT_EQ(loaded, QJsonDocument::fromJson(c.content).object());
        else
            EXPECT_EQ(loaded, std::nullopt);
        EXPECT_EQ(log.with({QStringLiteral("drafts: ")}).size(), c.logged ? 1 : 0);
    }
}

TEST_F(MediaDraftsTest, ClearWhileAWriteRunsWaitsAndLeavesNoDraft)
{
    MediaDrafts& drafts = MediaDrafts::instance();
    drafts.save(kClip, record(1));
    // Takes this write's arrival off the count, so that the next waitForWrite() answers for record
    // 2 and not for record 1.
    ASSERT_TRUE(gate->waitForWrite());
    ASSERT_TRUE(test::waitUntil([&] { return writes.size() == 1; }));
    ASSERT_TRUE(QFile::exists(draftOf(kClip)));

    gate->hold();
    drafts.save(kClip, record(2));
    ASSERT_TRUE(gate->waitForWrite());
    drafts.save(kClip, record(3));

    bool cleared = false;
    QCoro::Task<void> clearing = clearThenMark(kClip, &cleared);
    // Gives a clear that does not wait the chance to finish, without which the check below would
    // prove little.
    ASSERT_TRUE(test::handlePosted());
    EXPECT_FALSE(cleared) << "the clear did not wait for the running write";

    gate->release(10);
    ASSERT_TRUE(test::waitUntil([&] { return cleared; }));
    ASSERT_TRUE(test::waitUntilQuiet());
    // The running write ended first; the record handed over before the clear
    // and not yet written never was.
    EXPECT_EQ(writes, QList<int>({1, 2}));
    EXPECT_FALSE(QFile::exists(draftOf(kClip)));
    EXPECT_EQ(test::runSync(drafts.load(kClip)), std::nullopt);
}

TEST_F(MediaDraftsTest, ClearOfAVideoWithNoDraftDoesNothing)
{
    const test::DebugLogLines log;
    test::runSync(MediaDrafts::instance().clear(kClip));
    EXPECT_TRUE(log.all().isEmpty()) << log.all().join(QLatin1Char('\n')).toStdString();
}

// The paths differ only in the case of one letter. Saves for different paths must not replace each
// other either, so both records are written.
TEST_F(MediaDraftsTest, TwoSpellingsOfOnePathAreTwoDrafts)
{
    const QString other = QStringLiteral("/home/me/Videos/Holiday.mp4");
    MediaDrafts& drafts = MediaDrafts::instance();
    drafts.save(kClip, record(1));
    drafts.save(other, record(2));
    ASSERT_TRUE(test::waitUntil([&] { return writes.size() == 2; }));
    ASSERT_TRUE(test::waitUntilQuiet());

    EXPECT_NE(draftOf(kClip), draftOf(other));
    EXPECT_EQ(onDisk(kClip), record(1));
    EXPECT_EQ(onDisk(other), record(2));
    EXPECT_EQ(QDir(draftsFolder()).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(test::runSync(drafts.load(other)), record(2));
}

TEST_F(MediaDraftsTest, AStrayTempFileOfACrashIsWrittenOver)
{
    QDir().mkpath(draftsFolder());
    QFile stray(draftOf(kClip) + QStringLiteral(".tmp"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    // Far longer than the new record: if the file were reused without being emptied, the leftover
    // bytes would spoil the JSON.
    stray.write(QByteArray(5000, 'x'));
    stray.close();

    MediaDrafts::instance().save(kClip, record(4));
    ASSERT_TRUE(test::waitUntil([&] { return writes.size() == 1; }));
    EXPECT_EQ(onDisk(kClip), record(4));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(MediaDraftsTest, AFailedWriteKeepsTheOldDraftAndIsLogged)
{
    MediaDrafts& drafts = MediaDrafts::instance();
    drafts.save(kClip, record(1));
    ASSERT_TRUE(test::waitUntil([&] { return writes.size() == 1; }));

    // A folder closed to writing fails at the open, a full disk in the middle
    // of the write.
    const QJsonObject big{{QStringLiteral("n"), 2},
                          {QStringLiteral("pad"), QString(20000, QLatin1Char('p'))}};
    {
        const test::DebugLogLines log;
        // Folder permissions do not stop a superuser, so the test has to run as a plain user for
        // the write to fail.
        const test::PlainUser user(root.path());
        const test::ReadOnlyFolder closed(draftsFolder());
        ASSERT_TRUE(user.permissionsApply() && closed.done());
        drafts.save(kClip, big);
        // A failed write never reaches the hook that fills the list, so the log line is the sign
        // that it was tried.
        ASSERT_TRUE(
            test::waitUntil([&] { return !log.with({QStringLiteral("drafts: ")}).isEmpty(); }));
        ASSERT_TRUE(test::waitUntilQuiet());
        EXPECT_TRUE(log.all().first().startsWith(QStringLiteral("drafts: ")))
            << log.all().first().toStdString();
    }
    EXPECT_EQ(onDisk(kClip), record(1));
    {
        const test::DebugLogLines log;
        // The record's padding alone is 20000 bytes, so the limit of 4096 is hit partway through.
        // The limit must stay in force until the store is quiet, hence the wait inside this block.
        const test::FileSizeLimit full(4096);
        ASSERT_TRUE(full.active());
        drafts.save(kClip, big);
        ASSERT_TRUE(
            test::waitUntil([&] { return !log.with({QStringLiteral("drafts: ")}).isEmpty(); }));
        ASSERT_TRUE(test::waitUntilQuiet());
    }
    EXPECT_EQ(onDisk(kClip), record(1));
    EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(writes, QList<int>({1}));

    // The failed record is dropped; the next one is written again.
    drafts.save(kClip, record(3));
    ASSERT_TRUE(test::waitUntil([&] { return writes.size() == 2; }));
    EXPECT_EQ(onDisk(kClip), record(3));
}

} // namespace
} // namespace norvo
