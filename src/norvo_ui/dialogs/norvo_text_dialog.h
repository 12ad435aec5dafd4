#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QWidget>

#include <QCoroTask>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace norvo {

class NorvoDialogFrame;

enum class NorvoTextKind { plain };

/** @brief The question a text dialog asks and how it checks the answer. */
struct NorvoTextDialogOptions
{
    QString title;
    QString label;
    QString hint;
    QString initial;
    QString okLabel;
    NorvoTextKind kind = NorvoTextKind::plain;
    bool multiline = false;
    // End of the initial selection (clamped to the text); absent selects it all.
    std::optional<int> selectTo;
    // Takes the trimmed text; returns an error message, or nothing when it is fine.
    std::function<std::optional<QString>(const QString&)> validate;
    // One-line fields only: Tab replaces the text with what this makes of it
    // (a path completed, say) instead of moving the focus on.
    std::function<QString(const QString&)> complete;
};

/**
 * @brief A dialog with one text field: the confirming button is enabled only
 * while the trimmed text is valid, and the error shows under the field once
 * the user has changed something or tried to confirm.
 */
class NorvoTextDialog : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMultilineLines = 10;

    explicit NorvoTextDialog(NorvoTextDialogOptions options, QWidget* parent = nullptr);
    ~NorvoTextDialog() override;

    /** The text without leading and trailing white space. */
    QString trimmed() const;
    /** "Type something." when empty, else the validator's message, else nothing. */
    std::optional<QString> error() const;

    QWidget* field() const;
    QLabel* errorLabel() const { return m_errorLabel; }
    QPushButton* okButton() const { return m_ok; }
    NorvoDialogFrame* frame() const { return m_frame; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString text() const;
    void changed();
    void ok();
    void refresh();
    void applyTheme();

    NorvoTextDialogOptions m_options;
    NorvoDialogFrame* m_frame = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_lines = nullptr;
    QLabel* m_errorLabel = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_showError = false;
};

/** @brief What askText asks besides its title and confirming button. */
struct AskTextOptions
{
    QString hint;
    QString initial;
    QString label;
    std::optional<int> selectTo;
    std::function<std::optional<QString>(const QString&)> validate;
    std::function<QString(const QString&)> complete;
};

/**
 * Asks for one line of text on the app's top-level page stack. Completes
 * with the trimmed text, or nothing when cancelled or dismissed, or when
 * there is no page stack above `context`.
 */
QCoro::Task<std::optional<QString>> askText(QWidget* context, QString okLabel, QString title,
                                             AskTextOptions options = {});

} // namespace norvo
