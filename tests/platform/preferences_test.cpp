/*
 * Checks the key-value store kept in a JSON file: its typed values, key lists and change signals,
 * and what becomes of the stored file when it is torn, unreadable or cannot be written. A typical
 * test sets values, waits for flush to say whether the save worked, then reads the file through a
 * second store or as raw bytes. Names found beside the file show what a save left behind. Tests
 * that look at the debug log start collecting before they build the store, so that lines from
 * loading are caught too.
 */
#include <cerrno>
#include <cstring>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/failing_writes.h"
#include "platform/preferences.h"
#include "support/plain_user.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

#include <sys/stat.h>

using norvo::Preferences;
using norvo::test::DebugLogLines;
using norvo::test::FileSizeLimit;
using norvo::test::runSync;
using norvo::test::TestDir;

namespace {

class PreferencesTest : public ::testing::Test
{
protected:
    TestDir dir;
    // Must stay below dir: members are initialised in the order they are declared, and this one
    // calls dir.path.
    QString file = dir.path("prefs/preferences.json");

    // Hidden files are listed too, so a temporary file whose name starts with a dot would also be
    // noticed.
    QStringList filesBeside() const
    {
        return QDir(dir.path("prefs")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

// A sound file with one entry. Tests compare it byte for byte after a save that had to fail.
const QByteArray kStored = R"({"format":1,"values":{"a":{"kind":"bool","value":true}}})";

TEST_F(PreferencesTest, KeepsEachValueWithItsKindAcrossRuns)
{
    {
        // The block ends the first store before the second one opens the file, so the values below
        // can only come from disk.
        Preferences prefs(file);
        prefs.setBool("a.bool", true);
        prefs.setString("a.text", QStringLiteral("héllo"));
        prefs.setDouble("a.double", 5.0);
        prefs.setInt("a.int", 5);
        // This is 2^53 - 1, the top of the range in which a double can hold every whole number
        // exactly.
        prefs.setInt("a.big", 9007199254740991LL);
        EXPECT_TRUE(runSync(prefs.flush()));
    }
    Preferences again(file);
    EXPECT_EQ(again.getBool("a.bool"), true);
    EXPECT_EQ(again.getString("a.text"), QStringLiteral("héllo"));
    EXPECT_EQ(again.getDouble("a.double"), 5.0);
    EXPECT_EQ(again.getInt("a.int"), 5);
    EXPECT_EQ(again.getInt("a.big"), 9007199254740991LL);
    // A whole-valued double stays a double, and an int stays an int.
    EXPECT_EQ(again.kindOf("a.double"), Preferences::Kind::Double);
    EXPECT_EQ(again.kindOf("a.int"), Preferences::Kind::Int);
}

TEST_F(PreferencesTest, AValueOfAnotherKindReadsAsAbsent)
{
    Preferences prefs(file);
    prefs.setInt("k", 1);
    prefs.setString("s", QStringLiteral("true"));
    // No conversion is tried between kinds: the int 1 is neither true nor 1.0, and the text "true"
    // is not a bool.
    EXPECT_FALSE(prefs.getBool("k").has_value());
    EXPECT_FALSE(prefs.getDouble("k").has_value());
    EXPECT_FALSE(prefs.getString("k").has_value());
    EXPECT_FALSE(prefs.getBool("s").has_value());
    EXPECT_FALSE(prefs.getBool("missing").has_value());
}

TEST_F(PreferencesTest, ListsKeysByPrefix)
{
    Preferences prefs(file);
    prefs.setBool("norvo.fold.b", true);
    prefs.setBool("norvo.fold.a", false);
    prefs.setString("norvo_files.view.folder", QStringLiteral("/"));
    // Set as b then a, yet listed in order. The third key does not start with the prefix, whose
    // final dot counts as well.
    EXPECT_EQ(prefs.keys("norvo.fold."), (QStringList{"norvo.fold.a", "norvo.fold.b"}));
    EXPECT_EQ(prefs.keys().size(), 3);
    prefs.remove("norvo.fold.a");
    EXPECT_EQ(prefs.keys("norvo.fold."), QStringList{"norvo.fold.b"});
}

TEST_F(PreferencesTest, ReplacesTheFileWholeAndLeavesNoTemporaryFiles)
{
    Preferences prefs(file);
    for (int i = 0; i < 50; ++i)
        prefs.setInt(QStringLiteral("n%1").arg(i), i);
    ASSERT_TRUE(runSync(prefs.flush()));
    const QStringList entries = QDir(dir.path("prefs")).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(entries, QStringList{"preferences.json"});
    Preferences again(file);
    EXPECT_EQ(again.keys().size(), 50);
}

TEST_F(PreferencesTest, TheFileKeepsItsFormat)
{
    // Byte for byte what earlier versions wrote and read.
    const QByteArray text = R"({
    "format": 1,
    "values": {
        "n": {
            "kind": "int",
            "value": 5
        },
        "t": {
            "kind": "string",
            "value": "h\"i"
        }
    }
}
)";
    dir.file("prefs/preferences.json", text);
    Preferences prefs(file);
    EXPECT_EQ(prefs.getInt("n"), 5);
    EXPECT_EQ(prefs.getString("t"), QStringLiteral("h\"i"));
    // Going to 6 and back to 5 makes two real changes that end at the stored value, so the saved
    // text must equal the original exactly.
    prefs.setInt("n", 6);
    prefs.setInt("n", 5);
    ASSERT_TRUE(runSync(prefs.flush()));
    EXPECT_EQ(dir.read("prefs/preferences.json"), text);
}

TEST_F(PreferencesTest, ATornFileReadsAsEmptyAndIsReplacedOnTheNextWrite)
{
    // The text stops in the middle of an entry, as if a write had been cut short.
    dir.file("prefs/preferences.json", "{\"format\":1,\"values\":{\"a\":{\"kind\":\"bool\",\"val");
    Preferences prefs(file);
    EXPECT_TRUE(prefs.keys().isEmpty());
    prefs.setBool("a", true);
    ASSERT_TRUE(runSync(prefs.flush()));
    EXPECT_EQ(Preferences(file).getBool("a"), true);
}

TEST_F(PreferencesTest, AnUnreadableFileIsKeptAsideOnceBeforeTheFirstSave)
{
    // The name of a file kept aside carries the date and time, so the clock is held still:
    // 10:15:00 on 5 March 2026 gives 20260305-101500.
    const norvo::Clock::Override now(QDateTime(QDate(2026, 3, 5), QTime(10, 15, 0)));
    const QString aside = QStringLiteral("preferences.json.bad.20260305-101500");
    struct Case
    {
        const char* name;
        QByteArray bytes;
        int taken; // earlier files kept aside at the same second
        // Empty when no copy is expected. Otherwise it is the first free name: with two taken, the
        // plain one and "-2", the copy must become "-3".
        QString keptAs;
    } cases[] = {
        {"not JSON", R"({"format":1,"values":{"a":{"kind":"bool","val)", 0, aside},
        {"not an object", R"([{"format":1,"values":{}}])", 1, aside + "-2"},
        {"bytes that do not decode",
         "{\"format\":1,\"values\":{\"a\":{\"kind\":\"string\",\"value\":\"\xff\"}}}", 2,
         aside + "-3"},
        {"values that are not an object", R"({"format":1,"values":[true]})", 0, aside},
        {"empty: nothing to keep", "", 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, because the listing below must match exactly.
        TestDir here;
        const QString path = here.file("preferences.json", c.bytes);
        QStringList expected{"preferences.json"};
        for (int i = 1; i <= c.taken; ++i) {
            // The first earlier file has the plain name and numbering starts at 2, the same scheme
            // the store is expected to follow.
            const QString earlier = i == 1 ? aside : aside + QStringLiteral("-%1").arg(i);
            here.file(earlier, "earlier " + QByteArray::number(i));
            expected.append(earlier);
        }
        if (!c.keptAs.isEmpty())
            expected.append(c.keptAs);
        // The listing below is sorted by name, so the expected names must be as well. The later
        // loop also relies on this: preferences.json, the shortest, comes first at index 0, and
        // earlier file i sits at index i.
        expected.sort();

        const DebugLogLines log;
        Preferences prefs(path);
        EXPECT_TRUE(prefs.keys().isEmpty());
        prefs.setBool("b", true);
        ASSERT_TRUE(runSync(prefs.flush()));
        // Once: the file now in place is the store's own.
        prefs.setBool("c", true);
        ASSERT_TRUE(runSync(prefs.flush()));

        EXPECT_EQ(QDir(here.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        if (!c.keptAs.isEmpty()) {
            // The copy holds the unreadable bytes unchanged, so nothing of the user's file is
            // lost.
            EXPECT_EQ(here.read(c.keptAs), c.bytes);
            // One line for two saves: the second save finds a readable file and has nothing to
            // keep aside.
            EXPECT_EQ(log.with({QStringLiteral("preferences"), here.path(c.keptAs)}).size(), 1);
        }
        for (int i = 1; i <= c.taken; ++i)
            EXPECT_EQ(here.read(expected.at(i)), "earlier " + QByteArray::number(i));
        Preferences again(path);
        EXPECT_EQ(again.keys(), (QStringList{"b", "c"}));
    }
}

TEST_F(PreferencesTest, AFileThatCannotBeOpenedIsNeverOverwritten)
{
    // Permission bits do not hold back root, so the test is skipped where they cannot be made to
    // count.
    norvo::test::PlainUser user(dir.path());
    if (!user.permissionsApply())
        GTEST_SKIP() << "permissions cannot be made to apply here";
    dir.file("prefs/preferences.json", kStored);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
    const DebugLogLines log;
    {
        Preferences prefs(file);
        EXPECT_FALSE(prefs.getBool("a").has_value());
        prefs.setBool("b", true);
        // A file that cannot be read may still hold good values, so the save is refused instead of
        // replacing it. The second try, after another change, must be refused too.
        EXPECT_FALSE(runSync(prefs.flush()));
        prefs.setBool("c", true);
        EXPECT_FALSE(runSync(prefs.flush()));
    }
    // One line for each of the two refused saves.
    EXPECT_EQ(log.with({QStringLiteral("preferences"), QStringLiteral("not saved"), file}).size(),
              2);
    // The test needs its own read access back before it can compare the contents.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_EQ(dir.read("prefs/preferences.json"), kStored);
    EXPECT_EQ(filesBeside(), QStringList{"preferences.json"});
}

TEST_F(PreferencesTest, AFullDiskLeavesTheStoredFileWholeAndTheSaveFails)
{
    dir.file("prefs/preferences.json", kStored);
    const DebugLogLines log;
    Preferences prefs(file);
    prefs.setString("long", QString(200, QLatin1Char('x')));
    {
        // Four bytes are fewer than any save here needs. The limit holds for the whole process, so
        // it lives just for this one flush and is gone before the later save.
        const FileSizeLimit full(4);
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(runSync(prefs.flush()));
    }
    EXPECT_EQ(dir.read("prefs/preferences.json"), kStored);
    // The failed save must also clear away whatever it had begun to write.
    EXPECT_EQ(filesBeside(), QStringList{"preferences.json"});
    // EFBIG is the error of a write past the size limit, and the log must give the system's own
    // words for it.
    EXPECT_EQ(log.with({QStringLiteral("preferences"), file,
                        QString::fromLocal8Bit(std::strerror(EFBIG))})
                  .size(),
              1);
    // With room again, the next save writes every change, the failed one's too.
    prefs.setBool("b", true);
    ASSERT_TRUE(runSync(prefs.flush()));
    Preferences again(file);
    EXPECT_EQ(again.keys(), (QStringList{"a", "b", "long"}));
}

TEST_F(PreferencesTest, EntriesWhoseValueDoesNotFitTheirKindAreSkipped)
{
    // Only "ok" fits its kind. The others fail in different ways: text under int, a fraction under
    // int, a kind that does not exist, and a bare value with no kind at all.
    dir.file("prefs/preferences.json",
             R"({"format":1,"values":{"ok":{"kind":"int","value":3},
                 "bad":{"kind":"int","value":"3"},"half":{"kind":"int","value":2.5},
                 "odd":{"kind":"colour","value":1},"flat":true}})");
    Preferences prefs(file);
    EXPECT_EQ(prefs.keys(), QStringList{"ok"});
}

TEST_F(PreferencesTest, SettingTheSameValueDoesNotNotify)
{
    Preferences prefs(file);
    QSignalSpy spy(&prefs, &Preferences::changed);
    prefs.setBool("x", true);
    prefs.setBool("x", true);
    prefs.setBool("x", false);
    // Three calls but two changes: from absent to true, and from true to false. The repeated true
    // in between is silent.
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
