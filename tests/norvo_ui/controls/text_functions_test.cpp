/*
 * Checks the text helpers: grouping of digits, the selector added to bare emoji, and the look of
 * captions under text scaling. Emoji strings are built from code points with cps and compared
 * through hex, so a failure prints code points instead of glyphs that look alike. The selector
 * rule is tested first as a plain function, then inside a single-line and a multi-line editor,
 * where the cursor must also end up in the right place.
 */
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QValidator>

#include <gtest/gtest.h>

#include "norvo_ui/controls/group_digits.h"
#include "norvo_ui/controls/norvo_emoji.h"
#include "norvo_ui/controls/norvo_text.h"
#include "norvo_ui/controls/text_size.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {
namespace {

QString cps(std::initializer_list<char32_t> points)
{
    QString text;
    // Each code point is converted to UTF-16 by itself, so one above 0xFFFF, such as 0x1F600, adds
    // two units to the string.
    for (char32_t p : points)
        text += QString::fromUcs4(&p, 1);
    return text;
}

QString hex(const QString& text)
{
    QStringList parts;
    // toUcs4 joins surrogate pairs again, so 0x1F600 prints as 1F600 and not as D83D DE00.
    for (char32_t p : text.toUcs4())
        parts << QString::number(p, 16).toUpper();
    return parts.join(QLatin1Char(' '));
}

TEST(GroupDigits, GroupsByThousandsWithASignFirst)
{
    struct Case
    {
        qint64 value;
        const char* text;
    };
    // -100000 has a digit count divisible by three, where a sign counted as a digit would give
    // "-,100,000". The lowest qint64 has no positive counterpart in the type, so negating it
    // before grouping would overflow.
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {1000, "1,000"},
                          {-12, "-12"},
                          {-1000, "-1,000"},
                          {1234567, "1,234,567"},
                          {-100000, "-100,000"},
                          {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(groupDigits(c.value), QString::fromLatin1(c.text));
    }
}

TEST(NorvoEmojiColour, AddsTheSelectorOnlyWhereAPresentationIsMissing)
{
    struct Case
    {
        const char* what;
        QString text;
        QString coloured;
    };
    // A following 0xFE0F, 0xFE0E, skin tone or keycap mark means no selector is added. Another
    // emoji behind the character does not count as one: 0x261D before 0x1F600 still gains its own.
    const Case cases[] = {
        {"sun with selector", cps({0x2600, 0xFE0F}), cps({0x2600, 0xFE0F})},
        {"bare sun", cps({0x2600}), cps({0x2600, 0xFE0F})},
        {"sun in words", cps({'a', 0x2600, 'b'}), cps({'a', 0x2600, 0xFE0F, 'b'})},
        {"text presentation kept", cps({0x2600, 0xFE0E}), cps({0x2600, 0xFE0E})},
        {"finger with skin tone", cps({0x261D, 0x1F3FD}), cps({0x261D, 0x1F3FD})},
        {"bare finger before astral emoji", cps({0x261D, 0x1F600}), cps({0x261D, 0xFE0F, 0x1F600})},
        {"keycap mark", cps({0x2600, 0x20E3}), cps({0x2600, 0x20E3})},
        {"star and watch", cps({0x2B50, 0x231A}), cps({0x2B50, 0xFE0F, 0x231A, 0xFE0F})},
        {"outside the ranges", cps({0x25B7, 0x2B08, 'x'}), cps({0x25B7, 0x2B08, 'x'})},
        {"plain text", QStringLiteral("holiday"), QStringLiteral("holiday")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hex(NorvoEmoji::colour(c.text)), hex(c.coloured));
    }
}

TEST(NorvoEmojiFormatter, TypingABareHeartLeavesTheCursorAfterHeartAndSelector)
{
    QLineEdit edit;
    // A QValidator may rewrite the text and the cursor position it is handed, which lets the line
    // edit gain selectors during an edit.
    edit.setValidator(NorvoEmoji::formatter(&edit));
    QTest::keyClicks(&edit, QStringLiteral("I "));
    edit.insert(cps({0x1F600})); // an astral character before, to count in code points
    edit.insert(cps({0x2764}));
    EXPECT_EQ(hex(edit.text()), hex(cps({'I', ' ', 0x1F600, 0x2764, 0xFE0F})));
    EXPECT_EQ(edit.cursorPosition(), edit.text().size());

    // Typed in the middle: the cursor stays after the heart, before the text that follows.
    edit.setCursorPosition(2);
    edit.insert(cps({0x2764}));
    EXPECT_EQ(hex(edit.text()), hex(cps({'I', ' ', 0x2764, 0xFE0F, 0x1F600, 0x2764, 0xFE0F})));
    // The insert began at 2, and heart and selector take one UTF-16 unit each, which gives 4.
    EXPECT_EQ(edit.cursorPosition(), 4);
}

TEST(NorvoEmojiFormatter, MultiLineEditorsGainSelectorsAndKeepTheCursor)
{
    QPlainTextEdit edit;
    NorvoEmoji::attach(&edit);
    edit.insertPlainText(QStringLiteral("love "));
    edit.insertPlainText(cps({0x2764}));
    EXPECT_EQ(hex(edit.toPlainText()), hex(cps({'l', 'o', 'v', 'e', ' ', 0x2764, 0xFE0F})));
    // Five units for "love " with its space, then one for the heart and one for the selector.
    EXPECT_EQ(edit.textCursor().position(), 7);
}

TEST(NorvoTextCaption, IsBodySmallInOnSurfaceVariantScaledWithTheTextSize)
{
    const Theme theme = ThemeController::current();
    TextSize::setPlatformScaleForTesting(1.5);
    const TextLook scaled = NorvoText::captionOf(nullptr);
    // The scale is static state, so it is set back before the plain look is taken and does not
    // reach later tests.
    TextSize::setPlatformScaleForTesting(0);
    const TextLook plain = NorvoText::captionOf(nullptr);
    EXPECT_EQ(plain.colour, theme.scheme.onSurfaceVariant);
    EXPECT_EQ(plain.font.pixelSize(), theme.text.bodySmall.pixelSize);
    // Pixel sizes are whole numbers, hence the rounding: a size of 13 would give 19.5 and become
    // 20.
    EXPECT_EQ(scaled.font.pixelSize(), qRound(theme.text.bodySmall.pixelSize * 1.5));
}

} // namespace
} // namespace norvo
