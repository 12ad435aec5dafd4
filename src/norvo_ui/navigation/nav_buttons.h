/*
 * A small widget with two buttons whose look follows the navigation history, and whose event
 * handlers catch changes the history itself does not signal.
 */
#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

class QToolButton;

namespace norvo {

/** @brief The back and forward buttons every page's bar shows. */
class NavButtons : public QWidget
{
    Q_OBJECT
public:
    explicit NavButtons(std::optional<QColor> backColour = std::nullopt, QWidget* parent = nullptr);

    QToolButton* backButton() const { return m_back; }
    QToolButton* forwardButton() const { return m_forward; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();

    // When empty, the back arrow takes the same ink as the forward one.
    std::optional<QColor> m_backColour;
    QToolButton* m_back;
    QToolButton* m_forward;
};

} // namespace norvo
