#pragma once

#include <vector>

#include <QString>
#include <QWidget>

#include "norvo_ui/dialogs/norvo_dialog_actions.h"

class QLabel;
class QScrollArea;

namespace norvo {

/**
 * @brief The one look of every dialog: an optional icon circle, a bold
 * title, content that scrolls when it does not fit, and a strip of pill
 * buttons, inset 24 (16 below) in a panel at most 460 wide.
 */
class NorvoDialogFrame : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 56;
    static constexpr int kInset = 24;
    static constexpr int kBottomInset = 16;
    static constexpr int kGap = 12;
    static constexpr int kActionsGap = 24;
    static constexpr int kMaxWidth = 460;

    /**
     * Any part may be absent: an empty `icon` (a symbol name) or `title`,
     * a null `content` (taken over), no `actions`.
     */
    NorvoDialogFrame(const QString& icon, const QString& title, QWidget* content,
                     const std::vector<NorvoDialogButton>& actions, QWidget* parent = nullptr);

    /** A text in the content style: body-medium with a line height of 1.4. */
    static QLabel* textContent(const QString& text);

    QLabel* titleLabel() const { return m_title; }
    QWidget* content() const { return m_content; }
    QWidget* iconCircle() const { return m_icon; }
    /** Null when the frame has no actions. */
    NorvoDialogActions* actions() const { return m_actions; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    void applyTheme();

    QWidget* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    NorvoDialogActions* m_actions = nullptr;
};

} // namespace norvo
