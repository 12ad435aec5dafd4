/*
 * Exercises the undo history of the picture editor by pushing real operations and comparing whole
 * states before and after. Steps are built from the state they apply to, since many of them carry
 * the old value along with the new one, and the history then moves back and forth over them.
 * Further tests cover the limit on remembered steps, rolling back to a mark, and the memory a long
 * session takes.
 */
#include <functional>
#include <malloc.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "image_editor/core/edit_document.h"
#include "image_editor/core/edit_history.h"
#include "image_editor/core/operations.h"
#include "image_editor/core/stroke_geometry.h"

namespace image_editor {
namespace {

// A zigzag that depends only on its arguments, so calling it again with the same values gives an
// equal stroke to compare with. With three points at y = 10 it passes through (10, 10), (17, 15)
// and (24, 10) before smoothing.
Stroke penStroke(double y, int points = 3)
{
    QList<QPointF> p;
    for (int i = 0; i < points; ++i)
        p.append(QPointF(10 + i * 7, y + (i % 2) * 5));
    Stroke stroke;
    stroke.path = smoothFreehand(p);
    stroke.style.color = Qt::red;
    stroke.style.width = 8;
    return stroke;
}

TextLayer text(const QString& words)
{
    TextLayer layer;
    layer.text = words;
    layer.color = Qt::yellow;
    return layer;
}

// A state with something of every kind, for steps to change.
EditState startingState(EditHistory& history)
{
    // Three pushes, so three steps can already be undone when a test adds its own; the undo counts
    // further down rely on this.
    history.push(std::make_unique<AddStroke>(penStroke(10)));
    history.push(std::make_unique<AddStroke>(penStroke(60)));
    history.push(std::make_unique<AddText>(text(QStringLiteral("Hello"))));
    return history.state();
}

using MakeStep = std::function<std::unique_ptr<Operation>(const EditState&)>;

// Each case builds its step from the state before it and checks the effect itself. The loop then
// applies the same undo and redo checks to every kind, so a new operation needs only a new entry
// here.
TEST(EditHistoryTest, EveryKindOfStepUndoesAndRedoesExactly)
{
    struct Case
    {
        const char* what;
        MakeStep make;
        std::function<void(const EditState& before, const EditState& after)> check;
    } cases[] = {
        {"pen stroke", [](const EditState&) { return std::make_unique<AddStroke>(penStroke(99)); },
         [](const EditState& b, const EditState& a) {
             EXPECT_EQ(a.strokes.size(), b.strokes.size() + 1);
             EXPECT_EQ(a.strokes.last(), penStroke(99));
         }},
        {"eraser pass",
         [](const EditState& s) {
             // The eraser runs straight down at x = 17, through the middle of both strokes, which
             // reach from x = 10 to x = 24. Each one therefore leaves a piece on either side.
             return std::make_unique<EraseStrokes>(
                 eraseStrokes(s.strokes, {QPointF(17, -10), QPointF(17, 100)}, 1));
         },
         [](const EditState& b, const EditState& a) {
             // Both strokes cut in two, the text untouched.
             EXPECT_EQ(b.strokes.size(), 2);
             EXPECT_EQ(a.strokes.size(), 4);
             EXPECT_TRUE(sameLayer(a.texts[0], b.texts[0]));
         }},
        {"new text", [](const EditState&) { return std::make_unique<AddText>(text("Two")); },
         [](const EditState& b, const EditState& a) {
             ASSERT_EQ(a.texts.size(), b.texts.size() + 1);
             EXPECT_EQ(a.texts.last().text, QStringLiteral("Two"));
         }},
        {"changed text",
         [](const EditState& s) {
             TextLayer changed = s.texts[0];
             changed.text = QStringLiteral("Changed");
             changed.backgroundMode = TextBackgroundMode::backgroundAndColor;
             return std::make_unique<ChangeText>(0, s.texts[0], changed);
         },
         [](const EditState&, const EditState& a) {
             EXPECT_EQ(a.texts[0].text, QStringLiteral("Changed"));
             EXPECT_EQ(a.texts[0].backgroundMode, TextBackgroundMode::backgroundAndColor);
         }},
        {"moved, turned and scaled text",
         [](const EditState& s) {
             return std::make_unique<PlaceText>(0, TextPlacement::of(s.texts[0]),
                                                TextPlacement{QPointF(0.2, 0.7), 30, 2.5});
         },
         [](const EditState&, const EditState& a) {
             EXPECT_EQ(a.texts[0].center, QPointF(0.2, 0.7));
             EXPECT_EQ(a.texts[0].rotation, 30);
             EXPECT_EQ(a.texts[0].scale, 2.5);
             // Placing a text must leave its words alone.
             EXPECT_EQ(a.texts[0].text, QStringLiteral("Hello"));
         }},
        {"removed text",
         [](const EditState& s) { return std::make_unique<RemoveText>(0, s.texts[0]); },
         [](const EditState&, const EditState& a) { EXPECT_TRUE(a.texts.isEmpty()); }},
        {"crop and turn",
         [](const EditState& s) {
             return std::make_unique<SetGeometry>(
                 s.geometry, PictureGeometry{QRectF(0.1, 0.2, 0.5, 0.5), 1, true});
         },
         [](const EditState&, const EditState& a) {
             EXPECT_EQ(a.geometry, (PictureGeometry{QRectF(0.1, 0.2, 0.5, 0.5), 1, true}));
         }},
        {"tune",
         [](const EditState& s) {
             TuneValues t = s.tune;
             t.saturation = 0.4;
             t.warmth = -0.2;
             return std::make_unique<SetTune>(s.tune, t);
         },
         [](const EditState&, const EditState& a) {
             EXPECT_EQ(a.tune.saturation, 0.4);
             EXPECT_EQ(a.tune.warmth, -0.2);
         }},
        {"look", [](const EditState& s) { return std::make_unique<SetFilter>(s.filter, "Sepia"); },
         [](const EditState&, const EditState& a) {
             EXPECT_EQ(a.filter, QStringLiteral("Sepia"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EditHistory history;
        const EditState before = startingState(history);
        // Created after the starting state, so it counts just the push, the undo and the redo:
        // three signals.
        QSignalSpy changed(&history, &EditHistory::changed);

        history.push(c.make(before));
        const EditState after = history.state();
        // Without this, a step that did nothing would pass the undo and redo checks below.
        EXPECT_FALSE(after == before);
        c.check(before, after);
        EXPECT_TRUE(history.canUndo());
        EXPECT_FALSE(history.canRedo());

        history.undo();
        EXPECT_TRUE(history.state() == before);
        EXPECT_TRUE(history.canRedo());
        history.redo();
        EXPECT_TRUE(history.state() == after);
        EXPECT_EQ(changed.count(), 3);
    }
}

// Keeps a copy of the state at each stop and compares whole states, so a step that restores its
// own part but disturbs another is noticed.
TEST(EditHistoryTest, UndoingEverythingWalksBackThroughEveryStateAndRedoForward)
{
    EditHistory history;
    QList<EditState> states{history.state()};
    startingState(history);
    states.append(history.state());
    history.push(std::make_unique<SetFilter>("", "Mono"));
    states.append(history.state());
    // Built from the current state, because the eraser's result describes the strokes as they are
    // at that moment.
    history.push(std::make_unique<EraseStrokes>(
        eraseStrokes(history.state().strokes, {QPointF(0, 0), QPointF(100, 100)}, 5)));
    states.append(history.state());
    history.push(std::make_unique<SetGeometry>(
        PictureGeometry{}, PictureGeometry{}.turnedRight().flippedHorizontally()));
    states.append(history.state());
    history.push(std::make_unique<RemoveText>(0, history.state().texts[0]));
    states.append(history.state());

    // Three pushes made the starting state, then four more.
    ASSERT_EQ(history.undoCount(), 7u);
    // Takes back the look, the eraser pass, the turn and the removed text, which leads to the
    // state saved after the three starting pushes.
    for (int i = 0; i < 4; ++i)
        history.undo();
    EXPECT_TRUE(history.state() == states[1]);
    for (int i = 0; i < 3; ++i)
        history.undo();
    EXPECT_TRUE(history.state() == states[0]);
    EXPECT_FALSE(history.canUndo());
    history.undo(); // nothing left: no change, no crash
    EXPECT_TRUE(history.state() == states[0]);

    for (int i = 0; i < 7; ++i)
        history.redo();
    EXPECT_TRUE(history.state() == states.last());
    EXPECT_FALSE(history.canRedo());
}

// Changing a text takes the words of the new layer but keeps the position, turn and scale of the
// old one. Without that, editing the words would send a placed text back to the centre.
TEST(EditHistoryTest, ChangingATextKeepsWhereThePointerPutIt)
{
    EditHistory history;
    history.push(std::make_unique<AddText>(text(QStringLiteral("Hello"))));
    history.push(
        std::make_unique<PlaceText>(0, TextPlacement{}, TextPlacement{QPointF(0.1, 0.9), 45, 3}));
    // A layer as the text sheet answers: new words, centred, no turn.
    history.push(
        std::make_unique<ChangeText>(0, history.state().texts[0], text(QStringLiteral("Bye"))));
    const TextLayer& changed = history.state().texts[0];
    EXPECT_EQ(changed.text, QStringLiteral("Bye"));
    EXPECT_EQ(TextPlacement::of(changed), (TextPlacement{QPointF(0.1, 0.9), 45, 3}));
    // Undoing the change brings back the old words only; the placement came from an earlier step
    // and must survive.
    history.undo();
    EXPECT_EQ(history.state().texts[0].text, QStringLiteral("Hello"));
    EXPECT_EQ(TextPlacement::of(history.state().texts[0]),
              (TextPlacement{QPointF(0.1, 0.9), 45, 3}));
}

// After the undo, Fade waits to be redone. Pushing Vivid throws it away, so the one step that can
// be redone at the end is Vivid itself.
TEST(EditHistoryTest, ANewStepAfterUndoDropsWhatCouldBeRedone)
{
    EditHistory history;
    history.push(std::make_unique<SetFilter>("", "Mono"));
    history.push(std::make_unique<SetFilter>("Mono", "Fade"));
    history.undo();
    history.push(std::make_unique<SetFilter>("Mono", "Vivid"));
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.state().filter, QStringLiteral("Vivid"));
    history.undo();
    EXPECT_EQ(history.state().filter, QStringLiteral("Mono"));
    EXPECT_EQ(history.redoCount(), 1u);
}

// The expected result is built separately, in a fresh history that never had the later steps, and
// compared with the history that was rolled back.
TEST(EditHistoryTest, RollingBackToAMarkTakesTheLaterStepsAwayForGood)
{
    struct Case
    {
        const char* name;
        int limit;
        int before;  // steps made before the mark
        int after;   // steps made after it
        // With 2 steps after the mark and 3 undone, the third undo takes back a step made before
        // the mark.
        int undone;  // then undone, maybe reaching below the mark
    };
    const Case cases[] = {
        {"steps after the mark", 1000, 2, 3, 0},
        {"some of them already undone", 1000, 2, 3, 2},
        {"undone below the mark: those stay redoable", 1000, 3, 2, 3},
        {"the limit forgot a step made before the mark", 4, 3, 2, 0},
        {"nothing tried", 1000, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditHistory history(c.limit);
        for (int i = 0; i < c.before; ++i)
            history.push(std::make_unique<AddStroke>(penStroke(i * 10)));
        const quint64 mark = history.mark();
        for (int i = 0; i < c.after; ++i)
            history.push(std::make_unique<AddStroke>(penStroke(500 + i * 10)));
        for (int i = 0; i < c.undone; ++i)
            history.undo();

        history.rollBackTo(mark);

        // How many undos reached below the mark: 3 undone with 2 made after it gives 1. With 3
        // made and 2 undone the difference is negative and counts as 0.
        const int below = std::max(0, c.undone - c.after);
        // How many of the oldest steps the limit dropped: 3 + 2 steps with a limit of 4 gives 1.
        // That step stays in the picture but can no longer be undone, so the undo count is 3 - 1 =
        // 2 while three strokes remain.
        const int forgotten = std::max(0, c.before + c.after - c.limit);
        EditHistory expected;
        for (int i = 0; i < c.before; ++i)
            expected.push(std::make_unique<AddStroke>(penStroke(i * 10)));
        for (int i = 0; i < below; ++i)
            expected.undo();
        // Steps above the mark must be gone from the redo side as well, which the redo count
        // checks: only those undone below the mark may remain there.
        EXPECT_TRUE(history.state() == expected.state());
        EXPECT_EQ(history.undoCount(), std::size_t(c.before - forgotten - below));
        EXPECT_EQ(history.redoCount(), std::size_t(below));
        for (int i = 0; i < below; ++i)
            history.redo();
        // Redoing what is left ends at the mark, with exactly the strokes made before it.
        EXPECT_EQ(history.state().strokes.size(), c.before);
    }
}

TEST(EditHistoryTest, BeyondTheLimitTheOldestStepsCanNoLongerBeUndone)
{
    // Five strokes with a limit of 3: the strokes at y = 0 and 10 become a fixed part of the
    // picture, and the last three can be undone.
    EditHistory history(3);
    for (int i = 0; i < 5; ++i)
        history.push(std::make_unique<AddStroke>(penStroke(i * 10)));
    EXPECT_EQ(history.undoCount(), 3u);
    for (int i = 0; i < 3; ++i)
        history.undo();
    EXPECT_FALSE(history.canUndo());
    // The two forgotten steps stay in the picture.
    ASSERT_EQ(history.state().strokes.size(), 2);
    EXPECT_EQ(history.state().strokes[1], penStroke(10));
    for (int i = 0; i < 3; ++i)
        history.redo();
    EXPECT_EQ(history.state().strokes.size(), 5);
}

// Adds the blocks inside the allocator's own heap to those it maps directly from the system. Large
// blocks take the second way, so without hblkhd a copy of the photo would go unnoticed.
std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

TEST(EditHistoryTest, AThousandStepsOnA24MegapixelPhotoStaySmall)
{
    // The pixels are never written: only their size matters here.
    EditDocument document(QByteArray(), QImage(6000, 4000, QImage::Format_RGB32), 1000);
    // Measured after the document exists, so the photo itself is not part of the growth.
    const std::size_t heapBefore = heapInUse();
    EditHistory& history = document.history();
    for (int i = 0; i < 1000; ++i) {
        const EditState& s = history.state();
        // Five kinds of step in turn, 200 of each, every one built from the state left by the step
        // before.
        switch (i % 5) {
        case 0:
            history.push(std::make_unique<AddStroke>(penStroke(i, 120)));
            break;
        case 1: {
            TuneValues t = s.tune;
            // Runs through 0.01, 0.06 and so on up to 0.96 and then starts again, so two
            // brightness steps in a row never carry the same value.
            t.brightness = (i % 100) / 100.0;
            history.push(std::make_unique<SetTune>(s.tune, t));
            break;
        }
        case 2:
            history.push(std::make_unique<SetGeometry>(s.geometry, s.geometry.turnedRight()));
            break;
        case 3:
            history.push(std::make_unique<AddText>(text(QStringLiteral("Step %1").arg(i))));
            break;
        case 4:
            history.push(std::make_unique<EraseStrokes>(
                eraseStrokes(s.strokes, {QPointF(40, i - 1.0), QPointF(40, i + 1.0)}, 3)));
            break;
        }
    }
    const std::size_t held = history.byteSize();
    const std::size_t grown = heapInUse() - heapBefore;
    // Makes sure that no step was dropped, since the memory figures would otherwise speak for
    // fewer than a thousand.
    ASSERT_EQ(history.undoCount(), 1000u);
    // One copy of the photo would be 96 MB. Two hundred eraser passes over
    // long wavy strokes are the bulk here: their pieces are fine polylines.
    EXPECT_LT(held, 16u << 20) << held << " grown " << grown;
    EXPECT_LT(grown, 16u << 20) << grown;
    // The account is honest: what the heap grew by is of the same order.
    EXPECT_LT(grown, 4 * held + (1u << 20)) << grown << " " << held;
    while (history.canUndo())
        history.undo();
    // With every step undone, the document must count as unchanged again.
    EXPECT_FALSE(document.isChanged());
}

} // namespace
} // namespace image_editor
