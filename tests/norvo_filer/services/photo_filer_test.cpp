/*
 * Runs PhotoFiler against a real folder of pictures, a preferences file and a clock that the test
 * sets by hand. A test usually writes pictures, sometimes puts JSON under "filer.state", loads a
 * filer, makes decisions on its items, then compares the lists in memory with the stored state.
 * The media library and the channel handler are process-wide, so the fixture installs or clears
 * them around a test, and the library must be in place before a filer loads. Moves between folders
 * and schedule calls finish after the call that began them, so those results are waited for rather
 * than read at once.
 */
#include <chrono>
#include <functional>

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <QCoroTimer>

#include <gtest/gtest.h>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_media_library/folder_media_library.h"
#include "norvo_media_library/media_fixtures.h"
#include "norvo_media_library/phone_media_library.h"
#include "platform/clock.h"
#include "platform/method_channel.h"
#include "platform/preferences.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

// The clock starts here, so a filer loaded without a stored "since" takes this moment as its first
// start. Pictures are dated relative to it: earlier ones stay out of the daily queue. Ten in the
// morning also lies before the default asking time of 20:00.
const QDateTime kDay1(QDate(2026, 3, 5), QTime(10, 0));
const QString kKeep = QStringLiteral("album:keep");
const QString kTrash = QStringLiteral("album:trash");

// Holds the world one filer lives in. Pictures and preferences sit in two separate test folders,
// so the preferences file is not part of what the library lists.
class PhotoFilerTest : public ::testing::Test
{
protected:
    void SetUp() override { MediaLibrary::setInstance(&library); }
    void TearDown() override
    {
        // The installed pointer refers to a member of this fixture, so it has to be withdrawn
        // before the members are destroyed.
        MediaLibrary::setInstance(nullptr);
        MethodChannel::setHandler(QString::fromLatin1(MethodChannel::kStorage), {});
        // Waits for pending writes while the store folder still exists; it is removed with the
        // members, after this method returns.
        test::runSync(prefs.flush());
    }

    // Writes a small picture below the library's root and returns its full path. The parent folder
    // has to exist before the file is written, and the file before its taken time can be set.
    QString picture(const QString& relative, const QDateTime& taken)
    {
        dir.folder(QFileInfo(relative).path());
        const QString path = test::makePicture(dir.path(relative), 16, 12);
        test::setTaken(path, taken);
        return path;
    }

    void storeState(const QString& json)
    {
        prefs.setString(QStringLiteral("filer.state"), json);
    }
    QString storedText() const
    {
        // A missing key reads as empty text, which is no JSON document, so stored() then returns
        // an empty object and lookups in it give their defaults.
        return prefs.getString(QStringLiteral("filer.state")).value_or(QString());
    }
    QJsonObject stored() const
    {
        return QJsonDocument::fromJson(storedText().toUtf8()).object();
    }

    // Loads a new filer from the shared preferences and returns once loading is done. A second
    // call in one test therefore stands for a restart of the app: decisions survive through the
    // stored text alone.
    std::unique_ptr<PhotoFiler> loadedFiler()
    {
        auto filer = std::make_unique<PhotoFiler>(&prefs);
        test::runSync(filer->load());
        return filer;
    }

    // Returns a copy of the item as the filer lists it now. The folder in an older copy does not
    // follow a move, so tests look the item up again after one.
    static LibraryItem itemNamed(const PhotoFiler& filer, const QString& name)
    {
        for (const LibraryItem& item : filer.items()) {
            if (item.name() == name)
                return item;
        }
        // This does not stop the test: the caller goes on with an empty item, and waitForFolder
        // would report the failure again at every poll.
        ADD_FAILURE() << "no item " << name.toStdString();
        return {};
    }
    static QStringList names(const QList<LibraryItem>& items)
    {
        QStringList result;
        for (const LibraryItem& item : items)
            result.append(item.name());
        return result;
    }
    // Library moves finish on their own; the filer refreshes after them.
    static void waitForFolder(const PhotoFiler& filer, const QString& name, const QString& folder)
    {
        EXPECT_TRUE(test::waitUntil([&] { return itemNamed(filer, name).folder == folder; }))
            << name.toStdString() << " never reached " << folder.toStdString();
    }

    // The order of these members matters. The clock reads now, the preferences live in store and
    // the library in dir, so what is used is built first and destroyed last. Assigning now moves
    // the time for a filer that is already loaded.
    QDateTime now = kDay1;
    Clock::Override clock{[this] { return now; }};
    test::TestDir dir;
    test::TestDir store;
    Preferences prefs{store.path(QStringLiteral("preferences.json"))};
    FolderMediaLibrary library{dir.path()};
};

TEST_F(PhotoFilerTest, FirstStartWritesTheDefaultsInTheirOrderAndKeepsSinceAfterwards)
{
    test::LogCapture log;
    auto filer = loadedFiler();
    const QString expected =
        QStringLiteral("{\"askDaily\":true,\"hour\":20,\"minute\":0,\"filed\":{},\"deleted\":{},"
                       "\"seen\":[],\"since\":%1,\"reviewedDay\":\"\",\"unfiledFolder\":null,"
                       "\"keepFolder\":null,\"trashFolder\":null,\"origin\":{}}")
            .arg(kDay1.toMSecsSinceEpoch());
    // The whole text is compared, so the order of the keys and the way empty values are written
    // count too.
    EXPECT_EQ(storedText(), expected);
    ASSERT_TRUE(test::runSync(prefs.flush()));
    // A second Preferences object over the same file shows that the text reached the disk and not
    // just the first object's memory.
    EXPECT_EQ(Preferences(prefs.filePath()).getString(QStringLiteral("filer.state")), expected);
    EXPECT_TRUE(filer->loaded());
    EXPECT_FALSE(filer->refreshing());
    // Nothing answers the channel here: the schedule call fails and says so.
    EXPECT_EQ(log.startingWith(QStringLiteral("photo filer schedule: ")).size(), 1);

    // Three days later the stored "since" wins over the clock. If a restart moved it, pictures
    // taken in between would drop out of the daily queue.
    now = kDay1.addDays(3);
    auto later = loadedFiler();
    EXPECT_EQ(later->since(), std::optional<QDateTime>(kDay1));
}

TEST_F(PhotoFilerTest, StoredStateIsReadLenientlyKeyByKey)
{
    const qint64 ms = QDateTime(QDate(2026, 2, 1), QTime(8, 30)).toMSecsSinceEpoch();
    struct Case
    {
        const char* what;
        QString json;
        // Whether reading stops with a log line. The same flag decides whether the original text
        // is expected under "filer.state.unread".
        bool logged;
        std::function<void(const PhotoFiler&)> check;
    } cases[] = {
        {"hours and minutes held and made whole", R"({"hour":25,"minute":75})", false,
         [](const PhotoFiler& f) { EXPECT_EQ(f.hour(), 23); EXPECT_EQ(f.minute(), 59); }},
        {"below zero and fractions", R"({"hour":-3,"minute":7.9})", false,
         [](const PhotoFiler& f) { EXPECT_EQ(f.hour(), 0); EXPECT_EQ(f.minute(), 7); }},
        {"fractional hour", R"({"hour":7.9,"minute":null})", false,
         [](const PhotoFiler& f) { EXPECT_EQ(f.hour(), 7); EXPECT_EQ(f.minute(), 0); }},
        {"null hour keeps the default", R"({"hour":null})", false,
         [](const PhotoFiler& f) { EXPECT_EQ(f.hour(), 20); }},
        {"askDaily null", R"({"askDaily":null})", false,
         [](const PhotoFiler& f) { EXPECT_TRUE(f.askDaily()); }},
        {"askDaily no", R"({"askDaily":"no"})", false,
         [](const PhotoFiler& f) { EXPECT_TRUE(f.askDaily()); }},
        {"askDaily false", R"({"askDaily":false})", false,
         [](const PhotoFiler& f) { EXPECT_FALSE(f.askDaily()); }},
        {"deletions: texts skipped, numbers are local moments",
         QStringLiteral(R"({"deleted":{"file:/a.jpg":%1,"file:/b.jpg":"yesterday","file:/c.jpg":%1.7}})").arg(ms),
         false,
         [ms](const PhotoFiler& f) {
             // Two of three entries remain: the text is skipped without ending the reading, and
             // the moment ending in .7 is cut down to whole milliseconds, equal to the first.
             EXPECT_EQ(f.deleted().size(), 2);
             EXPECT_EQ(f.deleted().value(QStringLiteral("file:/a.jpg")), QDateTime::fromMSecsSinceEpoch(ms));
             // Checked on its own because QDateTime's equality compares moments, so a UTC value
             // for the same instant would pass the line above.
             EXPECT_EQ(f.deleted().value(QStringLiteral("file:/a.jpg")).timeSpec(), Qt::LocalTime);
             EXPECT_EQ(f.deleted().value(QStringLiteral("file:/c.jpg")), QDateTime::fromMSecsSinceEpoch(ms));
         }},
        {"texts made of other values",
         R"({"filed":{"a":5,"b":true,"c":"filed"},"seen":[1,"x",null],"reviewedDay":20260305,"origin":{"a":2.5}})",
         false,
         [](const PhotoFiler& f) {
             EXPECT_EQ(f.filed().value(QStringLiteral("a")), QStringLiteral("5"));
             EXPECT_EQ(f.filed().value(QStringLiteral("b")), QStringLiteral("true"));
             EXPECT_EQ(f.filed().value(QStringLiteral("c")), QStringLiteral("filed"));
             // Entries that are not text are turned into text instead of dropped, so the null
             // becomes the four letters "null".
             EXPECT_EQ(f.seen(), (QSet<QString>{QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("null")}));
             EXPECT_EQ(f.reviewedDay(), QStringLiteral("20260305"));
             EXPECT_EQ(f.origin().value(QStringLiteral("a")), QStringLiteral("2.5"));
         }},
        {"since and folders", QStringLiteral(R"({"since":%1,"unfiledFolder":"u","keepFolder":"k","trashFolder":null})").arg(ms),
         false,
         [ms](const PhotoFiler& f) {
             EXPECT_EQ(f.since(), std::optional<QDateTime>(QDateTime::fromMSecsSinceEpoch(ms)));
             EXPECT_EQ(f.unfiledFolder(), std::optional<QString>(QStringLiteral("u")));
             EXPECT_EQ(f.keepFolder(), std::optional<QString>(QStringLiteral("k")));
             EXPECT_FALSE(f.trashFolder().has_value());
         }},
        {"since that is no number is ignored", R"({"since":"long ago"})", false,
         [](const PhotoFiler& f) { EXPECT_EQ(f.since(), std::optional<QDateTime>(kDay1)); }},
        {"a text where a number belongs stops the reading",
         R"({"askDaily":false,"hour":5,"minute":"x","filed":{"a":"filed"}})", true,
         [](const PhotoFiler& f) {
             // What was read before the bad value stays, and the rest keeps its defaults: askDaily
             // and hour are taken, minute falls back to 0, and filed is not reached although its
             // value is good. The order meant here is that of the default state's keys.
             EXPECT_FALSE(f.askDaily());
             EXPECT_EQ(f.hour(), 5);
             EXPECT_EQ(f.minute(), 0);
             EXPECT_TRUE(f.filed().isEmpty());
         }},
        {"a moment out of range stops the reading",
         R"({"filed":{"a":"filed"},"deleted":{"a":1e20},"seen":["a"]})", true,
         [](const PhotoFiler& f) {
             // 1e20 milliseconds does not fit a signed 64-bit number, whose limit is about 9.2e18.
             // The filed map comes before it and is kept; seen comes after it and stays empty.
             EXPECT_EQ(f.filed().size(), 1);
             EXPECT_TRUE(f.deleted().isEmpty());
             EXPECT_TRUE(f.seen().isEmpty());
         }},
        {"a folder that is no text stops the reading",
         R"({"reviewedDay":"2026-03-01","unfiledFolder":5,"origin":{"a":"b"}})", true,
         [](const PhotoFiler& f) {
             EXPECT_EQ(f.reviewedDay(), QStringLiteral("2026-03-01"));
             EXPECT_FALSE(f.unfiledFolder().has_value());
             EXPECT_TRUE(f.origin().isEmpty());
         }},
        {"a list where a map belongs", R"({"hour":9,"filed":["a"]})", true,
         [](const PhotoFiler& f) { EXPECT_EQ(f.hour(), 9); EXPECT_TRUE(f.filed().isEmpty()); }},
        {"not JSON", "{oops", true,
         [](const PhotoFiler& f) { EXPECT_EQ(f.hour(), 20); EXPECT_TRUE(f.askDaily()); }},
        {"JSON that is no object", "[1,2]", true,
         [](const PhotoFiler& f) { EXPECT_EQ(f.hour(), 20); EXPECT_EQ(f.since(), std::optional<QDateTime>(kDay1)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The preferences outlive a single case, so a copy set aside by the previous one would
        // otherwise be found here.
        prefs.remove(QStringLiteral("filer.state.unread"));
        storeState(c.json);
        test::LogCapture log;
        auto filer = loadedFiler();
        c.check(*filer);
        // The colon in the prefix matters: the failed schedule call logs "photo filer schedule: "
        // during the same load and must not be counted.
        EXPECT_EQ(log.startingWith(QStringLiteral("photo filer: ")).size(), c.logged ? 1 : 0)
            << log.all().join(QLatin1Char('\n')).toStdString();
        // A reading that stopped keeps the stored text aside before the
        // save writes over what could not be read.
        EXPECT_EQ(prefs.getString(QStringLiteral("filer.state.unread")),
                  c.logged ? std::optional<QString>(c.json) : std::nullopt);
    }
}

TEST_F(PhotoFilerTest, ListsFollowTheDecisions)
{
    const QString camera = dir.path(QStringLiteral("Camera"));
    // Taken a day before the first start, while the other four follow it at one, two, three and
    // four hours. The gaps make the expected orders below unambiguous.
    picture(QStringLiteral("Camera/old.jpg"), kDay1.addDays(-1));
    picture(QStringLiteral("Camera/a.jpg"), kDay1.addSecs(3600));
    picture(QStringLiteral("Camera/b.jpg"), kDay1.addSecs(7200));
    picture(QStringLiteral("Pictures/Screenshots/s.png"), kDay1.addSecs(10800));
    picture(QStringLiteral("Camera/c.jpg"), kDay1.addSecs(14400));
    auto filer = loadedFiler();
    ASSERT_EQ(filer->items().size(), 5);
    QSignalSpy changed(filer.get(), &PhotoFiler::changed);

    // Filing and leaving are different decisions: a.jpg becomes filed, while b.jpg is merely
    // marked as seen, so it leaves the queue but remains unfiled. No keep folder is set, so
    // neither call moves a file.
    filer->file(itemNamed(*filer, QStringLiteral("a.jpg")));
    filer->leave(itemNamed(*filer, QStringLiteral("b.jpg")));
    EXPECT_EQ(changed.count(), 2);
    // Made before the first start: never in the daily queue, still unfiled.
    EXPECT_EQ(names(filer->queue()), (QStringList{"c.jpg", "s.png"}));
    // The same four items in two directions: unfiled runs from the oldest to the newest, toFile
    // from the newest to the oldest. The queue also runs newest first but leaves out b.jpg and
    // old.jpg.
    EXPECT_EQ(names(filer->unfiled()), (QStringList{"old.jpg", "b.jpg", "s.png", "c.jpg"}));
    EXPECT_EQ(names(filer->toFile()), (QStringList{"c.jpg", "s.png", "b.jpg", "old.jpg"}));
    EXPECT_EQ(names(filer->filedItems()), (QStringList{"a.jpg"}));
    EXPECT_TRUE(filer->inDeleted().isEmpty());

    filer->deleteItem(itemNamed(*filer, QStringLiteral("s.png")));
    filer->deleteItem(itemNamed(*filer, QStringLiteral("a.jpg")));
    EXPECT_EQ(names(filer->queue()), (QStringList{"c.jpg"}));
    // The clock stands still, so both deletions carry the same moment and their times cannot put
    // a.jpg before s.png.
    EXPECT_EQ(names(filer->inDeleted()), (QStringList{"a.jpg", "s.png"}));
    EXPECT_TRUE(filer->filedItems().isEmpty());
    // Deleting withdraws the filing itself, not just the item's place in the filed list.
    EXPECT_FALSE(filer->filed().contains(itemNamed(*filer, QStringLiteral("a.jpg")).id));

    // With an unfiled folder only the items in it count as unfiled.
    storeState(QStringLiteral(R"({"unfiledFolder":"%1","since":%2})").arg(camera).arg(kDay1.toMSecsSinceEpoch()));
    auto inFolder = loadedFiler();
    EXPECT_EQ(names(inFolder->unfiled()), (QStringList{"old.jpg", "a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(names(inFolder->queue()), (QStringList{"c.jpg", "b.jpg", "a.jpg"}));
}

TEST_F(PhotoFilerTest, DailyAskIsDueFromItsTimeUntilReviewed)
{
    picture(QStringLiteral("Camera/a.jpg"), kDay1.addSecs(60));
    auto filer = loadedFiler();
    // The cases share one filer and build on each other, so their order counts: the review in the
    // third case silences the first day, and the next day asks again at 20:00.
    struct Case
    {
        QDateTime at;
        std::function<void()> before;
        bool due;
    } cases[] = {
        {QDateTime(kDay1.date(), QTime(19, 59)), {}, false},
        {QDateTime(kDay1.date(), QTime(20, 0)), {}, true},
        {QDateTime(kDay1.date(), QTime(20, 1)), [&] { filer->reviewed(); }, false},
        {QDateTime(kDay1.date().addDays(1), QTime(19, 59)), {}, false},
        {QDateTime(kDay1.date().addDays(1), QTime(20, 0)), {}, true},
        {QDateTime(kDay1.date().addDays(1), QTime(7, 30)), [&] { filer->setDaily({.hour = 7, .minute = 30}); }, true},
        {QDateTime(kDay1.date().addDays(1), QTime(21, 0)), [&] { filer->setDaily({.on = false}); }, false},
        {QDateTime(kDay1.date().addDays(2), QTime(21, 0)),
         [&] { filer->setDaily({.on = true}); filer->leave(filer->items().first()); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.toString(Qt::ISODate).toStdString());
        // The time is set before the action runs, because reviewed() records the day the clock
        // shows at that moment.
        now = c.at;
        if (c.before)
            c.before();
        EXPECT_EQ(filer->due(), c.due);
    }
    // The later cases changed the settings and left an item without calling reviewed(), so the day
    // recorded on 5 March still stands.
    EXPECT_EQ(filer->reviewedDay(), QStringLiteral("2026-03-05"));
}

TEST_F(PhotoFilerTest, DayTextsAndScreenshots)
{
    EXPECT_EQ(PhotoFiler::dayOf(QDateTime(QDate(2026, 3, 5), QTime(23, 59))), QStringLiteral("2026-03-05"));
    // The year is padded to four digits, so 812 gives "0812".
    EXPECT_EQ(PhotoFiler::dayOf(QDateTime(QDate(812, 11, 30), QTime(0, 0))), QStringLiteral("0812-11-30"));
    struct Case
    {
        QString place;
        bool screenshot;
    } cases[] = {{QStringLiteral("Pictures/Screenshots"), true}, {QStringLiteral("SCREENSHOT"), true},
                 {QStringLiteral("screen shots"), false}, {QString(), false}};
    for (const Case& c : cases) {
        LibraryItem item;
        // The place text alone decides here. Letter case does not matter and the singular is
        // enough, but a space inside the word breaks the match.
        item.place = c.place;
        EXPECT_EQ(PhotoFiler::isScreenshot(item), c.screenshot) << c.place.toStdString();
    }
}

TEST_F(PhotoFilerTest, FilingUndoneTakesTheItemHomeAndTheHomeIsSavedMeanwhile)
{
    const QString camera = dir.path(QStringLiteral("Camera"));
    picture(QStringLiteral("Camera/a.jpg"), kDay1.addSecs(60));
    storeState(QStringLiteral(R"({"keepFolder":"%1"})").arg(kKeep));
    auto filer = loadedFiler();
    const LibraryItem a = itemNamed(*filer, QStringLiteral("a.jpg"));
    // The step has to be taken before filing: it is the snapshot that putBack later returns to,
    // here neither filed, seen nor deleted.
    const PhotoFiler::Step before = filer->stepOf(a);
    EXPECT_FALSE(before.filed);
    EXPECT_FALSE(before.seen);
    EXPECT_FALSE(before.deleted.has_value());

    filer->file(a);
    waitForFolder(*filer, QStringLiteral("a.jpg"), kKeep);
    // The folder it came from is on disk, not only in memory.
    ASSERT_TRUE(test::runSync(prefs.flush()));
    EXPECT_EQ(Preferences(prefs.filePath()).getString(QStringLiteral("filer.state")).value_or(QString()),
              storedText());
    // The original folder is stored under the item's id, which stays the same while the file sits
    // in the keep folder. This entry is what lets an undo find the way home, even after a restart.
    EXPECT_EQ(stored().value(QStringLiteral("origin")).toObject().value(a.id).toString(), camera);
    EXPECT_EQ(stored().value(QStringLiteral("filed")).toObject().value(a.id).toString(), QStringLiteral("filed"));

    filer->putBack(before);
    EXPECT_FALSE(filer->filed().contains(a.id));
    EXPECT_FALSE(filer->seen().contains(a.id));
    waitForFolder(*filer, QStringLiteral("a.jpg"), camera);
    // Once the item is home its entry is dropped, so a later filing can record a fresh starting
    // folder.
    EXPECT_TRUE(filer->origin().isEmpty());
    ASSERT_TRUE(test::runSync(prefs.flush()));
    EXPECT_TRUE(stored().value(QStringLiteral("origin")).toObject().isEmpty());
}

TEST_F(PhotoFilerTest, OriginKeepsTheFirstFolder)
{
    const QString camera = dir.path(QStringLiteral("Camera"));
    picture(QStringLiteral("Camera/a.jpg"), kDay1.addSecs(60));
    storeState(QStringLiteral(R"({"keepFolder":"%1","trashFolder":"%2"})").arg(kKeep, kTrash));
    auto filer = loadedFiler();
    filer->file(itemNamed(*filer, QStringLiteral("a.jpg")));
    waitForFolder(*filer, QStringLiteral("a.jpg"), kKeep);
    filer->deleteItem(itemNamed(*filer, QStringLiteral("a.jpg")));
    waitForFolder(*filer, QStringLiteral("a.jpg"), kTrash);
    // The item went from Camera to the keep folder to the trash folder. If the second move
    // overwrote the entry, restore would take it to the keep folder instead of Camera.
    EXPECT_EQ(filer->origin().value(itemNamed(*filer, QStringLiteral("a.jpg")).id), camera);
    filer->restore(itemNamed(*filer, QStringLiteral("a.jpg")));
    waitForFolder(*filer, QStringLiteral("a.jpg"), camera);
    // Undoing a deletion moves it back to the trash folder.
    const LibraryItem a = itemNamed(*filer, QStringLiteral("a.jpg"));
    filer->putBack({.deleted = kDay1, .filed = false, .id = a.id, .seen = true});
    waitForFolder(*filer, QStringLiteral("a.jpg"), kTrash);
    // The step's own moment is put back, not the time of the undo, so the item keeps its original
    // week.
    EXPECT_EQ(filer->deleted().value(a.id), kDay1);
}

TEST_F(PhotoFilerTest, DeletedItemsGoForGoodAfterAWeek)
{
    const QString a = picture(QStringLiteral("Camera/a.jpg"), kDay1.addSecs(60));
    const QString b = picture(QStringLiteral("Camera/b.jpg"), kDay1.addSecs(120));
    picture(QStringLiteral("Camera/c.jpg"), kDay1.addSecs(180));
    int ticks = 0;
    auto filer = loadedFiler();
    {
        // Time moves on between reads: the list still shares one moment.
        Clock::Override moving([&] { return kDay1.addSecs(ticks++); });
        // Each clock read here gives one second more than the last. Reading the time once per item
        // would give the two items different moments and fail the equality check below.
        filer->deleteAll({itemNamed(*filer, QStringLiteral("a.jpg")), itemNamed(*filer, QStringLiteral("b.jpg"))});
    }
    Clock::Override back([this] { return now; });
    const LibraryItem itemA = itemNamed(*filer, QStringLiteral("a.jpg"));
    const LibraryItem itemB = itemNamed(*filer, QStringLiteral("b.jpg"));
    EXPECT_EQ(filer->deleted().value(itemA.id), filer->deleted().value(itemB.id));
    // The first read gives 5 March 10:00:00, and seven days later is 12 March 10:00:00. A moment
    // taken from a later read would be at least a second off.
    EXPECT_EQ(filer->goesAt(itemA), std::optional<QDateTime>(QDateTime(QDate(2026, 3, 12), QTime(10, 0))));
    EXPECT_FALSE(filer->goesAt(itemNamed(*filer, QStringLiteral("c.jpg"))).has_value());
    // A deletion of an item that has left the library is forgotten.
    filer->putBack({.deleted = kDay1, .filed = true, .id = QStringLiteral("file:/gone.jpg"), .seen = true});

    now = QDateTime(QDate(2026, 3, 12), QTime(9, 59, 59));
    // One second short of the week, so no file goes. The entry for the missing file is forgotten
    // in the same run but is not counted in the result.
    EXPECT_EQ(test::runSync(filer->purge()), 0);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_FALSE(filer->deleted().contains(QStringLiteral("file:/gone.jpg")));

    library.refuseDeletionOf({itemB.id});
    // Exactly the moment goesAt gave, so the limit itself already counts as due. Both items are
    // due, and the result of 1 counts the one the library really deleted.
    now = QDateTime(QDate(2026, 3, 12), QTime(10, 0));
    EXPECT_EQ(test::runSync(filer->purge()), 1);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_FALSE(filer->deleted().contains(itemA.id));
    EXPECT_FALSE(filer->seen().contains(itemA.id));
    EXPECT_EQ(names(filer->items()), (QStringList{"b.jpg", "c.jpg"}));
    // The refused one stays in the Trash.
    EXPECT_TRUE(filer->deleted().contains(itemB.id));
    ASSERT_TRUE(test::runSync(prefs.flush()));
    EXPECT_FALSE(stored().value(QStringLiteral("deleted")).toObject().contains(itemA.id));
    EXPECT_TRUE(stored().value(QStringLiteral("deleted")).toObject().contains(itemB.id));
}

TEST_F(PhotoFilerTest, EmptyListingNeverForgetsDeletions)
{
    // Thirty days is well past the week, so age alone would make this entry due. An id absent from
    // a listing with other items is forgotten, but an empty listing is not taken as proof that the
    // file is gone.
    const qint64 ms = kDay1.addDays(-30).toMSecsSinceEpoch();
    storeState(QStringLiteral(R"({"deleted":{"file:/x.jpg":%1},"seen":["file:/x.jpg"]})").arg(ms));
    auto filer = loadedFiler();
    EXPECT_TRUE(filer->items().isEmpty());
    EXPECT_EQ(test::runSync(filer->purge()), 0);
    EXPECT_EQ(filer->deleted().keys(), QStringList{QStringLiteral("file:/x.jpg")});
    // JSON numbers are doubles, and a millisecond time of this size is a whole number that a
    // double holds exactly, so equality is fine here.
    EXPECT_EQ(stored().value(QStringLiteral("deleted")).toObject().value(QStringLiteral("file:/x.jpg")).toDouble(),
              double(ms));
}

TEST_F(PhotoFilerTest, EraseAllForgetsOnlyWhatTheLibraryDeleted)
{
    const QString a = picture(QStringLiteral("Camera/a.jpg"), kDay1.addSecs(60));
    picture(QStringLiteral("Camera/b.jpg"), kDay1.addSecs(120));
    auto filer = loadedFiler();
    const LibraryItem itemA = itemNamed(*filer, QStringLiteral("a.jpg"));
    const LibraryItem itemB = itemNamed(*filer, QStringLiteral("b.jpg"));
    filer->deleteAll({itemA, itemB});
    library.refuseDeletionOf({itemB.id});
    // An empty request deletes nothing and returns 0; the call after it still finds both items.
    // Erasing does not wait for the week to pass.
    EXPECT_EQ(test::runSync(filer->eraseAll({})), 0);
    EXPECT_EQ(test::runSync(filer->eraseAll({itemA, itemB})), 1);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(filer->deleted().keys(), QStringList{itemB.id});
    EXPECT_FALSE(filer->seen().contains(itemA.id));
    EXPECT_EQ(names(filer->items()), QStringList{QStringLiteral("b.jpg")});
}

TEST_F(PhotoFilerTest, FailedListingKeepsTheItems)
{
    picture(QStringLiteral("Camera/a.jpg"), kDay1.addSecs(60));
    auto filer = loadedFiler();
    FolderMediaLibrary gone(dir.path(QStringLiteral("no such folder")));
    MediaLibrary::setInstance(&gone);
    QSignalSpy changed(filer.get(), &PhotoFiler::changed);
    // The library's error comes out of the awaited refresh, so a caller has to expect it. The
    // refreshing flag is cleared all the same.
    EXPECT_THROW(test::runSync(filer->refresh()), std::runtime_error);
    EXPECT_FALSE(filer->refreshing());
    // A failed refresh still signals twice, and the list from the last good listing stays in
    // place.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(names(filer->items()), QStringList{QStringLiteral("a.jpg")});
}

// A library whose next listing arrives late, after a newer one.
class LateFolderLibrary : public FolderMediaLibrary
{
public:
    using FolderMediaLibrary::FolderMediaLibrary;
    // Set by the test to delay one listing; the listing that picks it up clears it again.
    bool nextIsLate = false;
    // Tells the test that the delayed listing has already read the folder, so changes made from
    // then on are missing from its result.
    bool lateListingRead = false;

    QCoro::Task<QList<LibraryItem>> everything() override
    {
        // Taken and cleared before the first wait. The newer listing starts while this one sleeps
        // and would be delayed as well if the flag were still set.
        const bool late = std::exchange(nextIsLate, false);
        auto listing = FolderMediaLibrary::everything();
        QList<LibraryItem> items = co_await std::move(listing);
        if (late) {
            lateListingRead = true;
            // The items are already in hand, so the pause makes them stale. It must outlast the
            // removal of b.jpg and the whole newer refresh.
            co_await QCoro::sleepFor(300ms);
        }
        co_return items;
    }
};

TEST_F(PhotoFilerTest, OlderListingFinishingLastDoesNotReplaceANewerOne)
{
    LateFolderLibrary late(dir.path());
    MediaLibrary::setInstance(&late);
    picture(QStringLiteral("Camera/a.jpg"), kDay1.addSecs(60));
    const QString b = picture(QStringLiteral("Camera/b.jpg"), kDay1.addSecs(120));
    auto filer = loadedFiler();
    ASSERT_EQ(filer->items().size(), 2);

    // Set after loading, so the delay falls on the refresh below and not on the filer's first
    // listing.
    late.nextIsLate = true;
    // The task is kept and not awaited: it runs until it has to wait, which leaves two refreshes
    // under way at once.
    auto older = filer->refresh();
    // Let the older listing read the folder before b goes.
    ASSERT_TRUE(test::waitUntil([&] { return late.lateListingRead; }));
    QFile::remove(b);
    auto newer = filer->refresh();
    test::runSync(std::move(newer));
    EXPECT_EQ(names(filer->items()), QStringList{QStringLiteral("a.jpg")});
    // The newer refresh has finished but the older one is still sleeping, so the filer counts as
    // refreshing until both are done.
    EXPECT_TRUE(filer->refreshing());
    test::runSync(std::move(older));
    // The older listing still contains b.jpg. Taking results in order of arrival would bring the
    // removed picture back here.
    EXPECT_EQ(names(filer->items()), QStringList{QStringLiteral("a.jpg")});
    EXPECT_FALSE(filer->refreshing());
}

TEST_F(PhotoFilerTest, ChannelQuestionsAndSchedule)
{
    auto filer = loadedFiler();
    // With no handler installed the question is answered with false instead of an error.
    EXPECT_FALSE(test::runSync(filer->notificationsAllowed()));
    EXPECT_FALSE(test::runSync(filer->notificationsAllowed(true)));

    QList<std::pair<QString, QVariant>> calls;
    MethodChannel::setHandler(QString::fromLatin1(MethodChannel::kStorage),
                              [&](const QString& method, const QVariant& arguments) -> QCoro::Task<QVariant> {
                                  calls.append({method, arguments});
                                  if (method == QLatin1String("notificationsAllowed"))
                                      co_return QVariant(true);
                                  // Scheduling fails on purpose: the settings must still be saved,
                                  // and the error must end as one log line.
                                  if (method == QLatin1String("schedule"))
                                      throw PlatformException(QStringLiteral("busy"), QStringLiteral("try later"));
                                  co_return QVariant();
                              });
    EXPECT_TRUE(test::runSync(filer->notificationsAllowed()));
    // A null answer is a no.
    EXPECT_FALSE(test::runSync(filer->notificationsAllowed(true)));

    // Started after loading, whose own schedule call failed too, so the count below covers
    // setDaily alone.
    test::LogCapture log;
    filer->setDaily({.on = false, .hour = 7, .minute = 30});
    // setDaily returns before the channel has been called. The two questions above are calls 0 and
    // 1, so the schedule is the third.
    ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 3; }));
    EXPECT_EQ(calls[2].first, QStringLiteral("schedule"));
    EXPECT_EQ(calls[2].second.toMap(),
              (QVariantMap{{QStringLiteral("on"), false}, {QStringLiteral("hour"), 7}, {QStringLiteral("minute"), 30}}));
    EXPECT_EQ(log.startingWith(QStringLiteral("photo filer schedule: ")).size(), 1);
    // The fallback is true, so a missing key fails the check as surely as a wrong value.
    EXPECT_FALSE(stored().value(QStringLiteral("askDaily")).toBool(true));
    EXPECT_EQ(stored().value(QStringLiteral("hour")).toInt(), 7);
    EXPECT_EQ(stored().value(QStringLiteral("minute")).toInt(), 30);
    // Passing true sends a different method, one that asks for permission instead of looking it
    // up.
    EXPECT_EQ(calls[1].first, QStringLiteral("askNotifications"));
}

TEST_F(PhotoFilerTest, OnTheDesktopTheFilerListsNothing)
{
    picture(QStringLiteral("Camera/a.jpg"), kDay1.addSecs(60));
    // Withdraws the fixture's folder library so that install() decides which library is used. The
    // picture on disk must then stay unlisted.
    MediaLibrary::setInstance(nullptr);
    NorvoMediaLibrary::install();
    storeState(QStringLiteral(R"({"deleted":{"file:/x.jpg":%1}})").arg(kDay1.addDays(-9).toMSecsSinceEpoch()));
    auto filer = loadedFiler();
    // The default asking time has come, so it is the empty queue that keeps due() false.
    now = QDateTime(kDay1.date(), QTime(20, 0));
    EXPECT_TRUE(filer->items().isEmpty());
    EXPECT_TRUE(filer->queue().isEmpty());
    EXPECT_TRUE(filer->unfiled().isEmpty());
    EXPECT_TRUE(filer->filedItems().isEmpty());
    EXPECT_TRUE(filer->inDeleted().isEmpty());
    EXPECT_FALSE(filer->due());
    EXPECT_EQ(test::runSync(filer->purge()), 0);
    // Nine days is past the week, yet the deletion stays because this library lists nothing.
    EXPECT_EQ(filer->deleted().size(), 1);
    EXPECT_FALSE(test::runSync(filer->notificationsAllowed()));
}

} // namespace
} // namespace norvo
