/*
 * Asks for text in a dialog and lets it through only when it is valid. Edits and cursor moves
 * reach changed() and confirming reaches ok(); both rely on error() for the verdict and on
 * refresh() to bring the button, message and field outline in line with it. A valid answer closes
 * the route with the trimmed text, which askText turns into an optional string. m_showError starts
 * false and is never cleared, so a fresh dialog shows no complaint until one of those two has run.
 */
#include "norvo_ui/dialogs/norvo_text_dialog.h"

#include <algorithm>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_dialog_frame.h"
#include "norvo_ui/dialogs/norvo_dialogs.h"
#include "norvo_ui/dialogs/text_ink.h"
#include "norvo_ui/theme/theme_controller.h"
#include "norvo_ui/theme/theme_style.h"

namespace norvo {

namespace {

constexpr int kLabelGap = 6;
constexpr int kErrorGap = 4;
constexpr int kErrorLines = 2;

// Converts to RGB first, so that a colour given in another model yields the right channels. Alpha
// is written from 0 to 255: black with alpha 128 gives "rgba(0, 0, 0, 128)".
QString css(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace

// The field, error label, frame and m_ok must all exist before applyTheme() and refresh() run at
// the end, since these use them unchecked. The text and selection are set before the signals are
// connected, so filling the field does not count as a change.
NorvoTextDialog::NorvoTextDialog(NorvoTextDialogOptions options, QWidget* parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("norvoTextDialog"));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!m_options.label.isEmpty()) {
        m_label = new QLabel(m_options.label, body);
        column->addWidget(m_label);
        column->addSpacing(kLabelGap);
    }

    QWidget* input = nullptr;
    const QString initial = m_options.initial;
    const int length = static_cast<int>(initial.size());
    // For "hello", selectTo 3 selects "hel", 9 is cut to 5 and -1 becomes 0, which selects
    // nothing. When absent, all 5 characters are selected.
    const int end = m_options.selectTo ? std::clamp(*m_options.selectTo, 0, length) : length;
    if (m_options.multiline) {
        m_lines = new QPlainTextEdit(body);
        m_lines->setPlaceholderText(m_options.hint);
        m_lines->setPlainText(initial);
        QTextCursor cursor = m_lines->textCursor();
        cursor.setPosition(0);
        // KeepAnchor leaves the anchor at 0 and moves only the position, which selects everything
        // between them.
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        m_lines->setTextCursor(cursor);
        // Tab moves on to the next control instead of typing a tab character.
        m_lines->setTabChangesFocus(true);
        const int line = m_lines->fontMetrics().lineSpacing();
        // Longer text scrolls inside the field. With a line spacing of 20 the cap is 10 * 20 + 24
        // = 224.
        m_lines->setMaximumHeight(kMultilineLines * line + 24);
        connect(m_lines, &QPlainTextEdit::textChanged, this, &NorvoTextDialog::changed);
        connect(m_lines, &QPlainTextEdit::cursorPositionChanged, this, &NorvoTextDialog::changed);
        input = m_lines;
    } else {
        m_line = new QLineEdit(body);
        m_line->setPlaceholderText(m_options.hint);
        m_line->setText(initial);
        // setText leaves the cursor at the end, so with nothing to select it is moved to the start
        // explicitly.
        if (end > 0)
            m_line->setSelection(0, end);
        else
            m_line->setCursorPosition(0);
        // Enter on the field is the keyboard's "done": it tries to confirm.
        connect(m_line, &QLineEdit::returnPressed, this, &NorvoTextDialog::ok);
        connect(m_line, &QLineEdit::textChanged, this, &NorvoTextDialog::changed);
        connect(m_line, &QLineEdit::selectionChanged, this, &NorvoTextDialog::changed);
        connect(m_line, &QLineEdit::cursorPositionChanged, this, &NorvoTextDialog::changed);
        // Without a completer no filter is installed and Tab keeps moving the focus.
        if (m_options.complete)
            m_line->installEventFilter(this);
        input = m_line;
    }
    // The visible label is optional, so the title stands in for it.
    input->setAccessibleName(m_options.label.isEmpty() ? m_options.title : m_options.label);
    column->addWidget(input);
    column->addSpacing(kErrorGap);
    m_errorLabel = new QLabel(body);
    m_errorLabel->setObjectName(QStringLiteral("norvoFieldError"));
    m_errorLabel->setWordWrap(true);
    column->addWidget(m_errorLabel);

    NorvoDialogButton cancel;
    cancel.label = QStringLiteral("Cancel");
    NorvoDialogButton confirm;
    confirm.label = m_options.okLabel;
    confirm.look = NorvoDialogButton::Look::filled;
    confirm.onPressed = [this] { ok(); };
    m_frame = new NorvoDialogFrame(QString(), m_options.title, body, {cancel, confirm}, this);
    // Relies on the confirming button being last in the list given to the frame. refresh() uses
    // m_ok unchecked, so the cast has to succeed.
    m_ok = qobject_cast<QPushButton*>(m_frame->actions()->buttons().back());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame);
    // Giving the dialog the focus gives it to the field.
    setFocusProxy(input);

    applyTheme();
    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, &NorvoTextDialog::applyTheme);
    refresh();
}

NorvoTextDialog::~NorvoTextDialog() = default;

// The constructor makes exactly one of m_line and m_lines, and multiline decides which. The null
// one tells the two modes apart here and in text().
QWidget* NorvoTextDialog::field() const
{
    return m_line ? static_cast<QWidget*>(m_line) : m_lines;
}

QString NorvoTextDialog::text() const
{
    return m_line ? m_line->text() : m_lines->toPlainText();
}

QString NorvoTextDialog::trimmed() const
{
    return text().trimmed();
}

// Emptiness is checked first, so the validator is never called with an empty string: three spaces
// already give "Type something.".
std::optional<QString> NorvoTextDialog::error() const
{
    const QString value = trimmed();
    if (value.isEmpty())
        return QStringLiteral("Type something.");
    if (m_options.validate)
        return m_options.validate(value);
    return std::nullopt;
}

void NorvoTextDialog::changed()
{
    m_showError = true;
    refresh();
}

// Checks again because Enter in a one-line field comes straight here, whether or not the button is
// enabled.
void NorvoTextDialog::ok()
{
    if (!error()) {
        closeNorvoRoute(this, trimmed());
        return;
    }
    m_showError = true;
    refresh();
}

// The button follows validity at once, while the message also waits for m_showError. A dialog
// opened empty has a disabled button and no message; after typing a letter and erasing it, the
// message shows too.
void NorvoTextDialog::refresh()
{
    const std::optional<QString> message = error();
    m_ok->setEnabled(!message);
    const bool shown = m_showError && message.has_value();
    m_errorLabel->setText(shown ? *message : QString());
    m_errorLabel->setVisible(shown);
    ThemeStyle::setFieldError(field(), shown);
    // The frame's height follows the error line as it comes and goes.
    updateGeometry();
}

void NorvoTextDialog::applyTheme()
{
    const Theme theme = ThemeController::current();
    const FieldTheme look = AppTheme::fieldTheme(theme.scheme);
    if (m_label) {
        m_label->setFont(theme.text.bodySmall.font());
        setTextInk(m_label, look.labelColour);
    }
    const QFont errorFont = theme.text.bodySmall.font();
    m_errorLabel->setFont(errorFont);
    setTextInk(m_errorLabel, theme.scheme.error);
    // Depends on the font just set, so it is worked out again on each theme change. At a line
    // spacing of 16 the message gets at most 32.
    m_errorLabel->setMaximumHeight(kErrorLines * QFontMetrics(errorFont).lineSpacing());
    field()->setFont(theme.text.bodyLarge.font());
    if (m_lines) {
        // The style draws the field look for line edits only; a multi-line
        // field gets the same fill and outline from a rule.
        m_lines->setStyleSheet(QStringLiteral("QPlainTextEdit { background-color: %1; color: %2; "
                                              "border: 1px solid %3; border-radius: %4px; padding: 8px 12px; }")
                                   .arg(css(look.fill), css(theme.scheme.onSurface), css(look.idleOutline))
                                   .arg(look.border.radius));
    }
}

int NorvoTextDialog::heightForWidth(int width) const
{
    return m_frame->heightForWidth(width);
}

QSize NorvoTextDialog::sizeHint() const
{
    return m_frame->sizeHint();
}

// Makes Tab run the completer on the one-line field. Shift+Tab and other combinations fall
// through, so the focus can still move backwards.
bool NorvoTextDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Tab arrives as a shortcut override first: claimed there, the focus chain never sees it.
    if (watched == m_line && m_options.complete &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            // One Tab press can arrive both as an override and as a key press; completing only on
            // the latter runs the completer once.
            if (event->type() == QEvent::KeyPress) {
                const QString completed = m_options.complete(m_line->text());
                // setText would move the cursor to the end even for the same text, so an unchanged
                // result is not written back.
                if (completed != m_line->text())
                    m_line->setText(completed);
            }
            event->accept();
            // True stops the key press before the field sees it. For the override, accepting is
            // enough to have the key delivered as a normal press.
            return event->type() == QEvent::KeyPress;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<std::optional<QString>> askText(QWidget* context, QString okLabel, QString title,
                                             AskTextOptions options)
{
    NorvoTextDialogOptions question;
    question.title = title;
    question.label = options.label;
    question.hint = options.hint;
    question.initial = options.initial;
    question.okLabel = okLabel;
    question.kind = NorvoTextKind::plain;
    question.multiline = false;
    question.selectTo = options.selectTo;
    question.validate = options.validate;
    question.complete = options.complete;
    NorvoDialogOptions dialog;
    // The builder captures a copy of the question, so it does not depend on this function's
    // locals.
    dialog.builder = [question]() -> QWidget* { return new NorvoTextDialog(question); };
    QCoro::Task<QVariant> asked = norvoDialog(context, std::move(dialog));
    const QVariant answer = co_await std::move(asked);
    // ok() closes with a non-empty string only, so an invalid value can stand for having no
    // answer.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toString();
}

} // namespace norvo
