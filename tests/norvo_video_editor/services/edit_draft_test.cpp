/*
 * Checks how a saved draft record becomes an edit again and how an edit is written as a record.
 * The table starts from an untouched edit of a two-second video, lets each row change what its
 * record should alter, and compares whole edits, so a key that wrongly affects another field fails
 * too. Values that are missing, of the wrong kind or out of range must fall back or be clamped
 * without spoiling the rest. The last test sends a filled edit through both directions and looks
 * at which keys an untouched edit leaves out.
 */
#include "norvo_video_editor/services/edit_draft.h"

#include <functional>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace norvo {
namespace {

constexpr qint64 kLength = 2000;

// The edit an empty record must give: the end sits at the video's length and all else keeps its
// default.
VideoEdit clean()
{
    VideoEdit edit;
    edit.end = kLength;
    return edit;
}

struct DraftCase
{
    const char* name;
    // The record as JSON; $SONG stands for a song file that exists.
    const char* record;
    // Turns the untouched edit into the expected one; an empty body says that the record changes
    // nothing. The song's path is handed in because the temporary folder is known only at run
    // time.
    std::function<void(VideoEdit&, const QString& song)> expect;

    friend void PrintTo(const DraftCase& c, std::ostream* out) { *out << c.name; }
};

class EditDraftTest : public ::testing::TestWithParam<DraftCase>
{
protected:
    // Makes a real file for $SONG, because a record whose song does not exist loses the song. A
    // failed assertion here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_song = m_dir.filePath(QStringLiteral("song.mp3"));
        QFile file(m_song);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("ID3");
    }
    QTemporaryDir m_dir;
    QString m_song;
};

TEST_P(EditDraftTest, ReadsEachKeyByItsRule)
{
    QString text = QString::fromUtf8(GetParam().record);
    // Done on the text before it is parsed, so the path lands inside the JSON string. Rows without
    // the mark pass through unchanged.
    text.replace(QStringLiteral("$SONG"), m_song);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A record that is not a JSON object reaches the page as no record at all.
    const QJsonObject record = document.isObject() ? document.object() : QJsonObject();
    VideoEdit expected = clean();
    GetParam().expect(expected, m_song);
    EXPECT_EQ(editFromDraft(record, kLength), expected);
}

// Many rows expect the untouched edit because the clamped value equals the default: a start of -40
// becomes 0 and an end of 9000 becomes 2000. Turns keep their two low bits: 6 is binary 110, which
// leaves 10, or 2, and -1 has all bits set, which leaves 3. A fraction such as 1.5 is no turn
// count and is ignored.
INSTANTIATE_TEST_SUITE_P(
    Rules, EditDraftTest,
    ::testing::Values(
        DraftCase{"NotJson", "{start: 5", [](VideoEdit&, const QString&) {}},
        DraftCase{"NotAnObject", "[1, 2, 3]", [](VideoEdit&, const QString&) {}},
        DraftCase{"WrongKindsInEveryKey",
                  R"({"start": "1", "end": true, "mute": "true", "mirror": 1, "turns": 1.5,
                      "crop": [0.1, 0.1, "0.5", 0.5], "song": 7, "songName": "x",
                      "keepSound": "false", "songVolume": "0.5", "captions": {"text": "a"},
                      "spoken": "words"})",
                  [](VideoEdit&, const QString&) {}},
        DraftCase{"StartClampedIntoTheVideo", R"({"start": -40})", [](VideoEdit&, const QString&) {}},
        DraftCase{"StartAndEndKept", R"({"start": 250.5, "end": 1500})",
                  [](VideoEdit& e, const QString&) {
                      // Both values lie within the 2000 of the video and come back as written,
                      // with the fraction of a millisecond kept.
                      e.start = 250.5;
                      e.end = 1500;
                  }},
        DraftCase{"EndOfALongerSourceClamped", R"({"start": 1000, "end": 9000})",
                  [](VideoEdit& e, const QString&) { e.start = 1000; }},
        DraftCase{"StartPastTheEndOfAShorterSource", R"({"start": 5000, "end": 9000})",
                  [](VideoEdit& e, const QString&) { e.start = kLength; }},
        DraftCase{"EndBeforeStartTakesStart", R"({"start": 800, "end": 300})",
                  [](VideoEdit& e, const QString&) {
                      // The two ends are not swapped: the start stays at 800 and the end is raised
                      // from 300 to meet it, which leaves an empty range.
                      e.start = 800;
                      e.end = 800;
                  }},
        DraftCase{"MuteOnlyWhenTrue", R"({"mute": true})", [](VideoEdit& e, const QString&) { e.mute = true; }},
        DraftCase{"MirrorByName", R"({"mirror": "vertical"})",
                  [](VideoEdit& e, const QString&) { e.shape.mirror = Mirror::vertical; }},
        DraftCase{"UnknownMirrorIsNone", R"({"mirror": "upside"})", [](VideoEdit&, const QString&) {}},
        DraftCase{"TurnsTakeTheirTwoLowBits", R"({"turns": 6})",
                  [](VideoEdit& e, const QString&) { e.shape.turns = 2; }},
        DraftCase{"NegativeTurns", R"({"turns": -1})", [](VideoEdit& e, const QString&) { e.shape.turns = 3; }},
        DraftCase{"CropFromLeftTopWidthHeight", R"({"crop": [0.1, 0.2, 0.5, 0.25]})",
                  [](VideoEdit& e, const QString&) { e.shape.crop = QRectF(0.1, 0.2, 0.5, 0.25); }},
        DraftCase{"CropOfThreeNumbersIsNone", R"({"crop": [0.1, 0.2, 0.5]})", [](VideoEdit&, const QString&) {}},
        DraftCase{"SongThatExistsWithItsName", R"({"song": "$SONG", "songName": "Tune"})",
                  [](VideoEdit& e, const QString& song) {
                      // The name is taken along with a song that exists. For a vanished song, or a
                      // song key of the wrong kind, it is dropped as well.
                      e.song = song;
                      e.songName = QStringLiteral("Tune");
                  }},
        DraftCase{"SongWithoutName", R"({"song": "$SONG"})",
                  [](VideoEdit& e, const QString& song) { e.song = song; }},
        DraftCase{"VanishedSongIsDroppedWithItsName", R"({"song": "/no/such/song.mp3", "songName": "Gone"})",
                  [](VideoEdit&, const QString&) {}},
        DraftCase{"KeepSoundOffOnlyWhenFalse", R"({"keepSound": false})",
                  [](VideoEdit& e, const QString&) { e.keepSound = false; }},
        DraftCase{"SongVolumeClamped", R"({"songVolume": 4})", [](VideoEdit&, const QString&) {}},
        DraftCase{"SongVolumeKept", R"({"songVolume": 0.35})",
                  [](VideoEdit& e, const QString&) { e.songVolume = 0.35; }},
        DraftCase{"CaptionsWithDefaultsAndClamps",
                  R"({"captions": [{"text": "Hi"}, {"text": 5}, "x",
                                   {"text": "Yo", "color": 4294901760, "boxed": true, "size": 2,
                                    "x": 1.5, "y": -1}]})",
                  [](VideoEdit& e, const QString&) {
                      // Two of the four entries survive: the one whose text is a number and the
                      // bare string are skipped. "Hi" gets the default place, half across and 0.3
                      // down. For "Yo" the place is clamped from 1.5 and -1 to 1 and 0, and
                      // 4294901760 is 0xFFFF0000, opaque red.
                      e.texts = {Caption{{QStringLiteral("Hi")}, {0.5, 0.3}},
                                 Caption{{QStringLiteral("Yo"), QColor(0xFFFF0000), true, 2}, {1, 0}}};
                  }},
        DraftCase{"CaptionColourOfWrongKindIsWhite", R"({"captions": [{"text": "A", "color": "red"}]})",
                  [](VideoEdit& e, const QString&) {
                      // A colour name is not understood, but it costs the caption just its colour,
                      // not its place in the list.
                      e.texts = {Caption{{QStringLiteral("A"), QColor(Qt::white)}, {0.5, 0.3}}};
                  }},
        DraftCase{"SpokenLinesSkipUnreadableOnes",
                  R"({"spoken": [{"start": 0, "end": 1000, "text": "one"}, {"start": 1000.5, "end": 2, "text": "x"}]})",
                  [](VideoEdit& e, const QString&) {
                      // The second line starts at 1000.5, not a whole millisecond, and ends at 2,
                      // before it starts. It is left out while its readable neighbour stays.
                      e.spoken = QList<TimedWords>{
                          {std::chrono::milliseconds(0), std::chrono::milliseconds(1000), QStringLiteral("one")}};
                  }}),
    [](const ::testing::TestParamInfo<DraftCase>& info) { return std::string(info.param.name); });

// Fills the edit with values that reading would neither clamp nor drop, so the edit that comes
// back must equal the one written. A field lost on the way would return at its default and break
// that comparison.
TEST(EditDraftRecordTest, WritesWhatItReadsBack)
{
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("s.m4a"));
    QFile file(song);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The song has to exist when the record is read back, or it would be dropped with its name; an
    // empty file is enough for that.
    file.close();
    VideoEdit edit = clean();
    edit.start = 120.5;
    edit.end = 1800;
    edit.mute = true;
    // Three turns already fit in two bits, and the crop's numbers are exact in binary, so neither
    // changes on the way.
    edit.shape = {Mirror::selfie, 3, QRectF(0.125, 0.25, 0.5, 0.5)};
    edit.song = song;
    edit.songName = QStringLiteral("s.m4a");
    edit.keepSound = false;
    edit.songVolume = 0.5;
    edit.texts = {Caption{{QStringLiteral("Hello"), QColor(0xFF1E88E5), true, 1.5}, {0.25, 0.75}}};
    edit.spoken = QList<TimedWords>{
        {std::chrono::milliseconds(100), std::chrono::milliseconds(900), QStringLiteral("words")}};

    const QJsonObject record = draftRecord(edit);
    EXPECT_EQ(record.value(QStringLiteral("mirror")).toString(), QStringLiteral("selfie"));
    EXPECT_EQ(record.value(QStringLiteral("crop")).toArray().size(), 4);
    // The colour is stored as one number, 4280191205, which is above the largest 32-bit int. Hence
    // toInteger and qint64 instead of toInt.
    EXPECT_EQ(record.value(QStringLiteral("captions")).toArray()[0].toObject().value(QStringLiteral("color")).toInteger(),
              qint64(0xFF1E88E5));
    EXPECT_EQ(editFromDraft(record, kLength), edit);

    // Without a crop, a song or timed lines those keys are absent.
    const QJsonObject bare = draftRecord(clean());
    EXPECT_FALSE(bare.contains(QStringLiteral("crop")));
    EXPECT_FALSE(bare.contains(QStringLiteral("song")));
    EXPECT_FALSE(bare.contains(QStringLiteral("spoken")));
    // Unlike those keys, the captions are written even when there are none, as an empty array.
    EXPECT_TRUE(bare.value(QStringLiteral("captions")).isArray());
}

} // namespace
} // namespace norvo
