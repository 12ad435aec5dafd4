#pragma once

#include <QString>

class QObject;
class QPlainTextEdit;
class QTextDocument;
class QTextEdit;
class QValidator;

namespace norvo {

/**
 * @brief Makes symbols that have both a text and an emoji form show as coloured
 * emoji, by adding the emoji presentation selector U+FE0F where it is missing.
 *
 * Works on code points: a character beyond U+FFFF (a skin tone) is one unit
 * even though the text holds it as two UTF-16 halves.
 */
class NorvoEmoji
{
public:
    static constexpr char32_t kEmojiSelector = 0xFE0F;

    /** Whether `codePoint`, followed by `next` (0 at the end), needs U+FE0F after it. */
    static bool needsSelector(char32_t codePoint, char32_t next);

    /** The text with U+FE0F after every code point that needs it; the same text when none does. */
    static QString colour(const QString& text);

    /** Where a position of `text` lands in colour(text): after the same character. */
    static int mapPosition(const QString& text, int position);

    /**
     * A validator for a QLineEdit that rewrites every edit through colour() and keeps
     * the cursor after the same character. Owned by `parent`.
     */
    static QValidator* formatter(QObject* parent);

    /** The same for multi-line editors: selectors go in where missing, cursors and undo stay intact. */
    static void attach(QTextEdit* edit);
    static void attach(QPlainTextEdit* edit);
    /** Adds the missing selectors to a document in place; true when it changed. */
    static bool colourDocument(QTextDocument* document);
};

} // namespace norvo
