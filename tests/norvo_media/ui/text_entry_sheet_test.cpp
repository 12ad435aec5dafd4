/*
 * Drives the text entry sheet with mouse clicks and keys on the fixture's page and compares the
 * optional TextChoice it answers with. A test opens the sheet with ask(), works on widgets found
 * by object name, and as a rule ends with finish(), which presses a button and waits for the
 * answer. No value means that nothing was chosen, while a choice with an empty text is an answer
 * of its own. Colours in the preview are judged by counting near pixels in a grab.
 */
#include <cmath>
#include <functional>

#include <QAbstractButton>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include "norvo_media/ui/text_entry_sheet.h"
#include "norvo_ui/dialogs/dialog_fixture.h"
#include "pixels_near.h"

namespace norvo::test {
namespace {

// Compared for equality with the answered colour as well as counted in grabs, so it must be the
// exact value behind the swatch named Yellow.
const QColor kYellow = QColor::fromRgb(0xFFFDD835);
// A start in this colour is expected to check the Red swatch alone, so the two values must stay
// equal.
const QColor kRed = QColor::fromRgb(0xFFE53935);
const QColor kPanelGrey = QColor::fromRgb(0xFF424242);

class TextEntrySheetTest : public DialogFixture
{
public:
    // Starts the question without waiting for its answer and returns once the overlay is up, so
    // the test can work the widgets while the answer is pending. Without a start the sheet opens
    // for adding, with one for changing.
    std::shared_ptr<Started<std::optional<TextChoice>>> ask(std::optional<TextChoice> start = {})
    {
        auto answer = test::start(askForText(page, std::move(start)));
        EXPECT_NE(waitForOverlay(), nullptr);
        return answer;
    }

    template<typename T>
    T* part(const char* name) const
    {
        // Null both when no overlay is open and when no child has that name and type.
        return overlay() ? overlay()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

    QTextEdit* field() const { return part<QTextEdit>("textEntryField"); }

    QAbstractButton* swatch(const QString& name) const
    {
        // The swatches share one object name and differ only in their accessible name. An overlay
        // must be open here.
        for (auto* s : overlay()->findChildren<QAbstractButton*>(QStringLiteral("textEntrySwatch")))
            if (s->accessibleName() == name)
                return s;
        return nullptr;
    }

    QStringList checkedSwatches() const
    {
        // A list, so that no mark, one mark and several marks can be told apart.
        QStringList names;
        for (auto* s : overlay()->findChildren<QAbstractButton*>(QStringLiteral("textEntrySwatch")))
            if (s->isChecked())
                names << s->accessibleName();
        return names;
    }

    void click(QWidget* widget) const
    {
        // The assertion leaves only this helper: a null widget is recorded as a failure, but the
        // calling test runs on.
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }

    // Presses the named button and waits for the answer. An answer that never came and an answer
    // of nothing both return as nullopt; only the failed wait tells them apart.
    std::optional<TextChoice> finish(std::shared_ptr<Started<std::optional<TextChoice>>>& answer,
                                     const QString& button) const
    {
        // The parameter hides the fixture's button(), hence the explicit this.
        QAbstractButton* b = this->button(button);
        EXPECT_NE(b, nullptr) << button.toStdString();
        if (!b)
            return std::nullopt;
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return answer->done; }));
        return answer->value.value_or(std::nullopt);
    }

    // The pixel size a text of size 1 has in the field; expected preview sizes are multiples of
    // it.
    static int titleSize() { return ThemeController::current().text.titleLarge.pixelSize; }
};

TEST_F(TextEntrySheetTest, AddingOnlySpacesThenOkGivesNothing)
{
    auto answer = ask();
    auto* title = part<QLabel>("textEntryTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Add text"));
    EXPECT_EQ(button(QStringLiteral("Remove")), nullptr);
    // The field has the keys at once: no click needed before typing.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field(); }));
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("Type here"));
    // Typed into whatever has the focus, so the check after it also proves that the keys reach the
    // field.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("   "));
    EXPECT_EQ(field()->toPlainText(), QStringLiteral("   "));
    EXPECT_EQ(finish(answer, QStringLiteral("OK")), std::nullopt);
}

TEST_F(TextEntrySheetTest, AddingGivesTheTrimmedTextWithWhiteUnboxedAtNormalSize)
{
    auto answer = ask();
    // White, no box and size 1 are what an untouched sheet answers; the typed text loses its outer
    // spaces but keeps the inner one.
    EXPECT_EQ(checkedSwatches(), QStringList{QStringLiteral("White")});
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == field(); }));
    QTest::keyClicks(field(), QStringLiteral("  Hello there "));
    EXPECT_EQ(finish(answer, QStringLiteral("OK")),
              (TextChoice{QStringLiteral("Hello there"), Qt::white, false, 1}));
}

TEST_F(TextEntrySheetTest, ChangingAnswersByTheButtonPressed)
{
    // The box and size 2 differ from an untouched sheet's values, so the answers show what is
    // carried over: OK on a cleared field keeps both, Remove gives no box and size 1, yet still
    // the red.
    const TextChoice start{QStringLiteral("Hello"), kRed, true, 2};
    const struct
    {
        const char* name;
        std::function<void(TextEntrySheetTest&)> before;
        const char* button;
        std::optional<TextChoice> expected;
    } cases[] = {
        // Cleared and OK: an empty choice, which the caller takes as removal.
        {"cleared",
         [](TextEntrySheetTest& t) {
             // Select all first, so that a single Backspace empties the field.
             QTest::keyClick(t.field(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(t.field(), Qt::Key_Backspace);
         },
         "OK", TextChoice{QString(), kRed, true, 2}},
        {"removed", {}, "Remove", TextChoice{QString(), kRed, false, 1}},
        {"cancelled",
         [](TextEntrySheetTest& t) { QTest::keyClicks(t.field(), QStringLiteral(" world")); },
         "Cancel", std::nullopt},
        {"kept", {}, "OK", start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = ask(start);
        auto* title = part<QLabel>("textEntryTitle");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("Change the text"));
        EXPECT_EQ(field()->toPlainText(), QStringLiteral("Hello"));
        auto* boxed = part<QAbstractButton>("textEntryBoxed");
        ASSERT_NE(boxed, nullptr);
        EXPECT_TRUE(boxed->isChecked());
        EXPECT_EQ(checkedSwatches(), QStringList{QStringLiteral("Red")});
        // Calling an empty std::function would throw, and two of the cases have nothing to do
        // beforehand.
        if (c.before)
            c.before(*this);
        EXPECT_EQ(finish(answer, QString::fromLatin1(c.button)), c.expected);
    }
}

TEST_F(TextEntrySheetTest, ClosingTheSheetGivesNothing)
{
    auto answer = ask(TextChoice{QStringLiteral("Hello"), kRed, false, 1});
    // No button is pressed, so finish() does not fit; the answer is awaited by hand and must be as
    // empty as after Cancel.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->value.value_or(std::nullopt), std::nullopt);
}

TEST_F(TextEntrySheetTest, PreviewSizeIsHeldWithinItsRangeButTheAnswerIsNot)
{
    // The slider runs from 0.5 to 3, the preview only from 0.7 to 1.6. If the title size were 20,
    // End would show 32 pixels instead of 60, and Home 14 instead of 10, while the answers stay 3
    // and 0.5.
    const struct
    {
        int key;
        double preview;
        double answered;
    } cases[] = {
        {Qt::Key_End, 1.6, 3},
        {Qt::Key_Home, 0.7, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answered);
        auto answer = ask();
        QTest::keyClicks(field(), QStringLiteral("Big"));
        auto* slider = part<QSlider>("textEntrySize");
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->accessibleName(), QStringLiteral("Size"));
        EXPECT_EQ(field()->font().pixelSize(), titleSize());
        slider->setFocus();
        // A QSlider jumps to its maximum on End and to its minimum on Home.
        QTest::keyClick(slider, Qt::Key(c.key));
        EXPECT_EQ(field()->font().pixelSize(), qRound(titleSize() * c.preview));
        const std::optional<TextChoice> choice = finish(answer, QStringLiteral("OK"));
        ASSERT_TRUE(choice.has_value());
        EXPECT_DOUBLE_EQ(choice->size, c.answered);
    }
    // A text saved at 3 opens at the largest preview too.
    auto answer = ask(TextChoice{QStringLiteral("Big"), Qt::white, false, 3});
    EXPECT_EQ(field()->font().pixelSize(), qRound(titleSize() * 1.6));
    EXPECT_DOUBLE_EQ(finish(answer, QStringLiteral("OK"))->size, 3);
}

TEST_F(TextEntrySheetTest, YellowOnABoxHasBlackLettersAndWithoutItYellowLettersOnGrey)
{
    auto answer = ask();
    QTest::keyClicks(field(), QStringLiteral("WWWW"));
    click(swatch(QStringLiteral("Yellow")));
    EXPECT_EQ(checkedSwatches(), QStringList{QStringLiteral("Yellow")});
    auto* boxed = part<QAbstractButton>("textEntryBoxed");
    click(boxed);
    ASSERT_TRUE(boxed->isChecked());

    auto* preview = part<QWidget>("textEntryPreview");
    ASSERT_NE(preview, nullptr);
    QImage shown = preview->grab().toImage();
    // Measured while the box shows and used as the yardstick for both grabs: yellow over more than
    // half of it means a filled box, over less than half only letters.
    const int boxArea = part<QWidget>("textEntryBox")->width() * part<QWidget>("textEntryBox")->height();
    // The box is yellow, the letters on it black.
    EXPECT_GT(pixelsNear(shown, kYellow, 40), boxArea / 2);
    EXPECT_GT(pixelsNear(shown, Qt::black, 40), 100);

    click(boxed);
    ASSERT_FALSE(boxed->isChecked());
    shown = preview->grab().toImage();
    // No box: yellow letters straight on the grey panel, nothing black.
    EXPECT_GT(pixelsNear(shown, kPanelGrey, 40), boxArea / 2);
    EXPECT_GT(pixelsNear(shown, kYellow, 40), 100);
    EXPECT_LT(pixelsNear(shown, kYellow, 40), boxArea / 2);
    // The panel itself cannot count as black: each of its channels is 66, which sums to 198, far
    // over the tolerance of 40.
    EXPECT_EQ(pixelsNear(shown, Qt::black, 40), 0);

    EXPECT_EQ(finish(answer, QStringLiteral("OK")),
              (TextChoice{QStringLiteral("WWWW"), kYellow, false, 1}));
}

TEST_F(TextEntrySheetTest, AColourFromElsewhereIsKeptAndMarksNoSwatch)
{
    // Neither the colour nor the size may be pulled to a nearby choice when the sheet is opened
    // and confirmed untouched.
    const QColor teal = QColor::fromRgb(0xFF00897B);
    auto answer = ask(TextChoice{QStringLiteral("Hello"), teal, true, 1.25});
    EXPECT_TRUE(checkedSwatches().isEmpty());
    EXPECT_EQ(finish(answer, QStringLiteral("OK")),
              (TextChoice{QStringLiteral("Hello"), teal, true, 1.25}));
}

} // namespace
} // namespace norvo::test
