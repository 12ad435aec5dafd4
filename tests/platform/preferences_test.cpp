#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "platform/preferences.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

using norvo::Preferences;
using norvo::test::runSync;
using norvo::test::TestDir;

namespace {

class PreferencesTest : public ::testing::Test
{
protected:
    TestDir dir;
    QString file = dir.path("prefs/preferences.json");
};

TEST_F(PreferencesTest, KeepsEachValueWithItsKindAcrossRuns)
{
    {
        Preferences prefs(file);
        prefs.setBool("a.bool", true);
        prefs.setString("a.text", QStringLiteral("héllo"));
        prefs.setDouble("a.double", 5.0);
        prefs.setInt("a.int", 5);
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

TEST_F(PreferencesTest, ATornFileReadsAsEmptyAndIsReplacedOnTheNextWrite)
{
    dir.file("prefs/preferences.json", "{\"format\":1,\"values\":{\"a\":{\"kind\":\"bool\",\"val");
    Preferences prefs(file);
    EXPECT_TRUE(prefs.keys().isEmpty());
    prefs.setBool("a", true);
    ASSERT_TRUE(runSync(prefs.flush()));
    EXPECT_EQ(Preferences(file).getBool("a"), true);
}

TEST_F(PreferencesTest, EntriesWhoseValueDoesNotFitTheirKindAreSkipped)
{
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
    EXPECT_EQ(spy.count(), 2);
}

} // namespace
