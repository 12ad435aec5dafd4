/*
 * Finds the symbols that lack a presentation selector and inserts U+FE0F after them, in strings or
 * in live documents. selectorPlaces() does the search for both, asking needsSelector() about each
 * code point and the one after it. Text that has been through once is left alone the next time,
 * because the inserted selector itself answers that question; the editor hooks depend on this.
 */
#include "norvo_ui/controls/norvo_emoji.h"

#include <algorithm>
#include <vector>

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QValidator>

namespace norvo {

namespace {

// The values here all fit in one UTF-16 unit, so code points above U+FFFF give false and get no
// selector.
bool presentsAsTextByDefault(char32_t c)
{
    if ((c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B05 && c <= 0x2B07) || (c >= 0x23E9 && c <= 0x23FA))
        return true;
    switch (c) {
    case 0x231A: case 0x231B: case 0x2328: case 0x23CF: case 0x25B6: case 0x25C0: case 0x2934:
    case 0x2935: case 0x2B1B: case 0x2B1C: case 0x2B50: case 0x2B55: case 0x3030: case 0x303D:
    case 0x3297: case 0x3299:
        return true;
    default:
        return false;
    }
}

// Reads the code point starting at `i` and its length in UTF-16 units; a lone half counts as itself.
char32_t codePointAt(const QString& text, qsizetype i, int* units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

// UTF-16 offsets just after every code point that needs the selector.
std::vector<qsizetype> selectorPlaces(const QString& text)
{
    std::vector<qsizetype> places;
    int units = 0;
    for (qsizetype i = 0; i < text.size(); i += units) {
        const char32_t c = codePointAt(text, i, &units);
        int nextUnits = 0;
        // Zero stands for the end of the text, so a symbol in last place still gets its selector.
        const char32_t next = i + units < text.size() ? codePointAt(text, i + units, &nextUnits) : 0;
        if (NorvoEmoji::needsSelector(c, next))
            places.push_back(i + units);
    }
    return places;
}

class EmojiFormatter : public QValidator
{
public:
    using QValidator::QValidator;

    // Never rejects input, only rewrites it. The cursor has to be mapped before `input` is
    // replaced, since mapPosition() expects the old text.
    State validate(QString& input, int& pos) const override
    {
        const QString coloured = NorvoEmoji::colour(input);
        if (coloured != input) {
            pos = NorvoEmoji::mapPosition(input, pos);
            input = coloured;
        }
        return Acceptable;
    }
};

} // namespace

bool NorvoEmoji::needsSelector(char32_t codePoint, char32_t next)
{
    if (!presentsAsTextByDefault(codePoint))
        return false;
    // An explicit choice of either selector is respected, text form included, and a skin tone or
    // enclosing keycap must directly follow its base character.
    const bool presented = next == 0xFE0F || next == 0xFE0E || (next >= 0x1F3FB && next <= 0x1F3FF) || next == 0x20E3;
    return !presented;
}

QString NorvoEmoji::colour(const QString& text)
{
    const std::vector<qsizetype> places = selectorPlaces(text);
    if (places.empty())
        return text;
    QString result;
    result.reserve(text.size() + static_cast<qsizetype>(places.size()));
    // Copies the stretches between places: "☀a" has the place 1, so the result is "☀", the
    // selector, then "a".
    qsizetype from = 0;
    for (const qsizetype at : places) {
        result += QStringView(text).mid(from, at - from);
        result += QChar(ushort(kEmojiSelector));
        from = at;
    }
    result += QStringView(text).mid(from);
    return result;
}

int NorvoEmoji::mapPosition(const QString& text, int position)
{
    const int clamped = std::clamp(position, 0, static_cast<int>(text.size()));
    // Colours only the part before the cursor and takes its length: in "☀a" position 1 becomes 2
    // and position 2 becomes 3.
    return static_cast<int>(colour(text.left(clamped)).size());
}

QValidator* NorvoEmoji::formatter(QObject* parent)
{
    return new EmojiFormatter(parent);
}

bool NorvoEmoji::colourDocument(QTextDocument* document)
{
    // Each paragraph break is one character in the plain text and one position in the document, so
    // the offsets can be used for the cursor as they are.
    const std::vector<qsizetype> places = selectorPlaces(document->toPlainText());
    if (places.empty())
        return false;
    QTextCursor cursor(document);
    // Joins the edit that brought the symbol in, so a single undo removes both.
    cursor.joinPreviousEditBlock();
    // From the end, so earlier offsets stay valid; the editor's cursors at an
    // insertion point move past the selector, after the same character.
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
        cursor.setPosition(static_cast<int>(*it));
        cursor.insertText(QString(QChar(ushort(kEmojiSelector))));
    }
    cursor.endEditBlock();
    return true;
}

void NorvoEmoji::attach(QTextEdit* edit)
{
    // The insertion fires textChanged again; that second call finds no places and returns, which
    // ends the loop. The document is fetched on each signal, so a replaced one is handled too.
    QObject::connect(edit, &QTextEdit::textChanged, edit, [edit] { colourDocument(edit->document()); });
}

void NorvoEmoji::attach(QPlainTextEdit* edit)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { colourDocument(edit->document()); });
}

} // namespace norvo
