/*
 * Checks the small calculations behind a video edit: the FFmpeg filter text for a shape, whether
 * an edit changes anything and whether it calls for a new render, the shortest range, the clock
 * text and the shown aspect. They are tested as plain functions of their arguments, without a
 * video file. Shape has one order throughout, mirror, then turn, then crop, so a crop is measured
 * on the picture as already turned.
 */
#include "norvo_video_editor/services/video_edit.h"

#include <gtest/gtest.h>

namespace norvo {
namespace {

struct ChainCase
{
    const char* name;
    VideoShape shape;
    const char* chain;

    friend void PrintTo(const ChainCase& c, std::ostream* out) { *out << c.name; }
};

class ShapeChainTest : public ::testing::TestWithParam<ChainCase>
{
};

TEST_P(ShapeChainTest, ListsMirrorTurnAndCropInThatOrder)
{
    EXPECT_EQ(shapeChain(GetParam().shape), QString::fromUtf8(GetParam().chain));
}

// One turn is transpose=1, clockwise, three are transpose=2, counter-clockwise, and two need both
// flips. In the crop, iw and ih are the turned picture's sides. Halving, cutting and doubling
// makes a side even: half of 90 is 45, which becomes 44.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShapeChainTest,
    ::testing::Values(
        ChainCase{"Nothing", {}, ""},
        ChainCase{"SelfieTurnedOnceAndCropped",
                  {Mirror::selfie, 1, QRectF(QPointF(0.1, 0.2), QPointF(0.9, 0.7))},
                  "hflip,transpose=1,crop=trunc(iw*0.8000/2)*2:trunc(ih*0.5000/2)*2:"
                  "trunc(iw*0.1000):trunc(ih*0.2000)"},
        ChainCase{"Vertical", {Mirror::vertical, 0, std::nullopt}, "vflip"},
        ChainCase{"UpsideDown", {Mirror::none, 2, std::nullopt}, "hflip,vflip"},
        ChainCase{"Left", {Mirror::none, 3, std::nullopt}, "transpose=2"},
        ChainCase{"CropAlone",
                  {Mirror::none, 0, QRectF(0.25, 0, 0.5, 1)},
                  "crop=trunc(iw*0.5000/2)*2:trunc(ih*1.0000/2)*2:trunc(iw*0.2500):trunc(ih*0.0000)"}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST(VideoEditTest, DoneRendersForRangeSoundSongAndTextsButOnlyFiltersForAShape)
{
    const qint64 length = 2000;
    VideoEdit plain;
    plain.end = 2000;
    struct Case
    {
        const char* name;
        std::function<void(VideoEdit&)> change;
        // Expected of isRemade: range, sound, song and texts set it, while a shape or timed lines
        // alone do not.
        bool remade;
        // Expected of isChanged, which holds for any difference from the plain edit. An empty list
        // of timed lines counts, since it is not the same as having no list.
        bool changed;
    };
    const Case cases[] = {
        {"nothing", [](VideoEdit&) {}, false, false},
        {"muted", [](VideoEdit& e) { e.mute = true; }, true, true},
        {"later start", [](VideoEdit& e) { e.start = 1; }, true, true},
        {"earlier end", [](VideoEdit& e) { e.end = 1999.5; }, true, true},
        {"song", [](VideoEdit& e) { e.song = QStringLiteral("/s.mp3"); }, true, true},
        {"text", [](VideoEdit& e) { e.texts.append(Caption{{QStringLiteral("Hi")}, {0.5, 0.3}}); }, true, true},
        {"turn", [](VideoEdit& e) { e.shape.turns = 1; }, false, true},
        {"crop", [](VideoEdit& e) { e.shape.crop = QRectF(0.1, 0.1, 0.5, 0.5); }, false, true},
        {"empty captions", [](VideoEdit& e) { e.spoken = QList<TimedWords>{}; }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per case, so that no change carries over into the next.
        VideoEdit edit = plain;
        c.change(edit);
        EXPECT_EQ(isRemade(edit, length), c.remade);
        EXPECT_EQ(isChanged(edit, length), c.changed);
    }
    // A video that is not open makes nothing.
    VideoEdit muted = plain;
    muted.mute = true;
    EXPECT_FALSE(isRemade(muted, 0));
}

// Both limits are inclusive: exactly 500 ms is enough and the end may equal the length. From 1600
// to 2000 is just 400 ms and is refused.
TEST(VideoEditTest, RangeEndsStayHalfASecondApartInsideTheVideo)
{
    EXPECT_TRUE(rangeAllowed(0, 500, 2000));
    EXPECT_FALSE(rangeAllowed(0, 499.9, 2000));
    EXPECT_TRUE(rangeAllowed(1500, 2000, 2000));
    EXPECT_FALSE(rangeAllowed(1600, 2000, 2000));
    EXPECT_FALSE(rangeAllowed(-1, 1000, 2000));
    EXPECT_FALSE(rangeAllowed(0, 2001, 2000));
}

TEST(VideoEditTest, ClockWritesMinutesSecondsAndTenthsCut)
{
    // 65432 ms are one minute and 5.432 seconds; the tenths are cut, not rounded, so 9999 below
    // stays at 0:09.9.
    EXPECT_EQ(editClock(65432), QStringLiteral("1:05.4"));
    EXPECT_EQ(editClock(9999), QStringLiteral("0:09.9"));
    EXPECT_EQ(editClock(0), QStringLiteral("0:00.0"));
    EXPECT_EQ(editClock(600000), QStringLiteral("10:00.0"));
    // Rounded to a whole millisecond first.
    EXPECT_EQ(editClock(1099.6), QStringLiteral("0:01.1"));
}

TEST(VideoEditTest, ShownAspectTurnsThenCuts)
{
    const double video = 16.0 / 9.0;
    EXPECT_DOUBLE_EQ(shownAspect(video, {}), video);
    EXPECT_DOUBLE_EQ(shownAspect(video, {Mirror::none, 1, std::nullopt}), 9.0 / 16.0);
    EXPECT_DOUBLE_EQ(shownAspect(video, {Mirror::selfie, 2, QRectF(0, 0, 0.5, 1)}), video / 2);
    // Three turns give 9/16, and keeping half the height doubles that to 9/8. Cutting before
    // turning would give 9/32.
    EXPECT_DOUBLE_EQ(shownAspect(video, {Mirror::none, 3, QRectF(0, 0, 1, 0.5)}), 9.0 / 16.0 * 2);
}

} // namespace
} // namespace norvo
