#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QVariant>
#include <QWidget>

class QAbstractButton;

namespace norvo {

/** @brief One action button of a dialog: its look, and what pressing it does. */
struct NorvoDialogButton
{
    // `pop` is the kit's raised gradient button, for a dialog's one main answer.
    enum class Look { text, filled, outlined, pop };

    QString label;
    Look look = Look::text;
    // The value the dialog closes with when the button is pressed (null: dismissed).
    QVariant value;
    // When set, pressing calls this instead of closing the dialog.
    std::function<void()> onPressed;
    // Filled in the error colour, written in on-error.
    bool danger = false;
    bool enabled = true;
    // A symbol of the icon font shown before the label, in the label's colour; none when empty.
    QString icon = {};
};

/**
 * @brief The strip of pill-shaped buttons at the bottom of a dialog: one or
 * two share a row equally, 12 apart; three or more stack full width, 8 apart.
 */
class NorvoDialogActions : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowGap = 12;
    static constexpr int kColumnGap = 8;
    static constexpr int kMinButtonHeight = 48;

    explicit NorvoDialogActions(const std::vector<NorvoDialogButton>& buttons,
                                QWidget* parent = nullptr);

    /** The buttons, in the given order: a PopButton for `pop`, else a QPushButton. */
    const std::vector<QAbstractButton*>& buttons() const { return m_buttons; }
    /** The last filled or pop button: the one Enter presses. Null when there is none. */
    QAbstractButton* defaultButton() const;
    bool isStacked() const { return m_stacked; }

private:
    void applyTheme();

    std::vector<QAbstractButton*> m_buttons;
    std::vector<NorvoDialogButton::Look> m_looks;
    std::vector<QString> m_icons;
    bool m_stacked = false;
};

} // namespace norvo
