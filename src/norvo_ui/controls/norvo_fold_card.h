#pragma once

#include <optional>

#include <QWidget>

#include <QCoroTask>

namespace norvo {

class NorvoPanel;

/**
 * @brief A NorvoPanel that folds open and shut on a header tap and remembers
 * its state under its key (NorvoFolds), across runs.
 */
class NorvoFoldCard : public QWidget
{
    Q_OBJECT
public:
    /**
     * `open`, when given, decides the starting state instead of the remembered one;
     * the card takes ownership of `child`.
     */
    NorvoFoldCard(const QString& foldKey, const QString& icon, const QString& title, QWidget* child,
                  std::optional<bool> open = std::nullopt, QWidget* parent = nullptr);

    QString foldKey() const { return m_key; }
    bool isOpen() const { return m_state; }

    /**
     * A new `open` input from the owner: taken when it differs from the previous input
     * and from the current state. Not written to the store; only taps are.
     */
    void setOpen(std::optional<bool> open);

    void setSummary(const QString& summary);
    void setAlert(bool alert);

    NorvoPanel* panel() const { return m_panel; }

Q_SIGNALS:
    void openChanged(bool open);

private:
    QCoro::Task<void> adoptStoredState();
    void flip();
    void takeState(bool open);

    QString m_key;
    std::optional<bool> m_input;
    bool m_state;
    NorvoPanel* m_panel;
};

} // namespace norvo
