/*
 * Lays out a dialog's parts in one column and reports the height they need. The constructor adds
 * the parts that were given and leaves the pointers of the others null; applyTheme and
 * heightForWidth go by those pointers. The content sits in a scroll area that takes the height
 * left over, so in a panel shorter than the reported height it is the content that gives way.
 * Fonts and inks are set again on a theme change.
 */
#include "norvo_ui/dialogs/norvo_dialog_frame.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "norvo_ui/dialogs/icon_circle_slot.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/dialogs/surface_scroll.h"
#include "norvo_ui/dialogs/text_ink.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

NorvoDialogFrame::NorvoDialogFrame(const QString& icon, const QString& title, QWidget* content,
                                   const std::vector<NorvoDialogButton>& actions, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("norvoDialogFrame"));
    // An icon switches the dialog to a centred style: the title, and content that is itself a
    // label, follow the circle's alignment.
    const bool centred = !icon.isEmpty();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kInset, kInset, kInset, kBottomInset);
    column->setSpacing(0);

    if (centred) {
        m_icon = makeIconCircle(icon, ThemeController::current().scheme.primary, kIconSize, this);
        column->addWidget(m_icon, 0, Qt::AlignHCenter);
        column->addSpacing(kGap);
    }
    if (!title.isEmpty()) {
        m_title = new QLabel(title, this);
        m_title->setObjectName(QStringLiteral("norvoDialogTitle"));
        m_title->setWordWrap(true);
        m_title->setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
        column->addWidget(m_title);
    }
    if (content) {
        if (m_icon || m_title)
            column->addSpacing(kGap);
        m_content = content;
        if (auto* label = qobject_cast<QLabel*>(content))
            label->setAlignment(centred ? Qt::AlignHCenter : Qt::AlignLeft);
        m_scroll = new QScrollArea(this);
        // The panel paints the surface; the scroll area must not cover it.
        setUpSurfaceScroll(m_scroll);
        content->setAutoFillBackground(false);
        // The scroll area owns the content from here on; m_content stays as a plain pointer for
        // theming and measuring.
        m_scroll->setWidget(content);
        // Its height is what is left once the rest has its own: the frame
        // asks for the content's full height and the overlay caps it.
        m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
        column->addWidget(m_scroll, 1);
    }
    if (!actions.empty()) {
        column->addSpacing(kActionsGap);
        m_actions = new NorvoDialogActions(actions, this);
        column->addWidget(m_actions);
    }
    applyTheme();
    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, &NorvoDialogFrame::applyTheme);
}

// Escaping comes before the line breaks are put in: the other way round the break tags would be
// escaped too and show as text. The label has no parent, so the caller owns it until a frame takes
// it as content.
QLabel* NorvoDialogFrame::textContent(const QString& text)
{
    // Rich text is the only way a label takes a proportional line height.
    auto* label = new QLabel(QStringLiteral("<div style=\"line-height:140%\">") +
                             text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                             QStringLiteral("</div>"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAccessibleName(text);
    return label;
}

void NorvoDialogFrame::applyTheme()
{
    const Theme theme = ThemeController::current();
    if (m_title) {
        m_title->setFont(theme.text.titleLarge.withWeight(QFont::Bold).font());
        setTextInk(m_title, theme.scheme.onSurface);
    }
    if (m_content) {
        // The content's own widgets inherit the content style unless they set theirs.
        m_content->setFont(theme.text.bodyMedium.font());
        setTextInk(m_content, theme.scheme.onSurfaceVariant);
    }
}

// Adds up the same insets and gaps as the constructor's layout, so a spacing changed in one must
// be changed in the other. At a width of 460 the inner width is 412, and an icon without a title
// makes 24 + 16 + 56 + 12 + 12 = 120 before the content's own height.
int NorvoDialogFrame::heightForWidth(int width) const
{
    const int inner = std::max(0, width - 2 * kInset);
    int h = kInset + kBottomInset;
    if (m_icon)
        h += kIconSize + kGap;
    if (m_title)
        h += m_title->heightForWidth(inner);
    if (m_content) {
        if (m_icon || m_title)
            h += kGap;
        h += ModalOverlay::preferredHeight(m_content, inner);
    }
    if (m_actions)
        h += kActionsGap + ModalOverlay::preferredHeight(m_actions, inner);
    return h;
}

QSize NorvoDialogFrame::sizeHint() const
{
    return QSize(kMaxWidth, heightForWidth(kMaxWidth));
}

} // namespace norvo
