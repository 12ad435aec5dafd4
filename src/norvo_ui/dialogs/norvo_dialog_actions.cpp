/*
 * Builds a dialog's button strip and keeps its colours in step with the theme. The constructor
 * turns each description into a button, wires its press either to the given callback or to closing
 * the surrounding route, and records button, look and icon name under the same index. applyTheme
 * then writes one style sheet for the strip and redraws the icons, at the end of construction and
 * again on a theme change. The recorded looks also decide which button is the default.
 */
#include "norvo_ui/dialogs/norvo_dialog_actions.h"

#include <QBoxLayout>
#include <QPushButton>

#include "norvo_ui/controls/pop_button.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

constexpr int kIconSize = 18;

// Style sheet text for a colour. toRgb comes first because the channels are read as RGB whatever
// the colour was specified in; alpha is written on the 0 to 255 scale, so an opacity of 0.08 comes
// out as 20.
QString css(const QColor& colour)
{
    const QColor c = colour.toRgb();
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Replaces the colour's alpha, it does not multiply it; the parameter is a copy, so the scheme's
// colour stays as it was.
QColor withOpacity(QColor colour, qreal opacity)
{
    colour.setAlphaF(static_cast<float>(opacity));
    return colour;
}

const char* lookName(NorvoDialogButton::Look look)
{
    switch (look) {
    case NorvoDialogButton::Look::filled:
        return "filled";
    case NorvoDialogButton::Look::outlined:
        return "outlined";
    case NorvoDialogButton::Look::pop:
    case NorvoDialogButton::Look::text:
        break;
    }
    return "text";
}

} // namespace

NorvoDialogActions::NorvoDialogActions(const std::vector<NorvoDialogButton>& buttons, QWidget* parent)
    : QWidget(parent), m_stacked(buttons.size() >= 3)
{
    auto* layout = new QBoxLayout(m_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_stacked ? kColumnGap : kRowGap);
    for (const NorvoDialogButton& action : buttons) {
        QAbstractButton* button = nullptr;
        if (action.look == NorvoDialogButton::Look::pop) {
            // It paints its own gradient, label and symbol; the strip's sheet is not for it.
            button = new PopButton(action.label, action.icon, false, this);
        } else {
            auto* push = new QPushButton(action.label, this);
            // applyTheme's selectors match on these two properties. They are set before the sheet
            // is applied, as Qt does not restyle a widget by itself when a dynamic property
            // changes.
            push->setProperty("norvoButton", QString::fromLatin1(lookName(action.look)));
            push->setProperty("norvoTone", action.danger ? QStringLiteral("danger") : QString());
            push->setAutoDefault(false);
            button = push;
        }
        button->setEnabled(action.enabled);
        button->setMinimumHeight(kMinButtonHeight);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (action.onPressed) {
            connect(button, &QPushButton::clicked, this, action.onPressed);
        } else {
            // The value is copied into the lambda because the descriptions belong to the caller
            // and may be gone by the time of the press. The button itself tells closeNorvoRoute
            // which route to close.
            const QVariant value = action.value;
            connect(button, &QPushButton::clicked, this, [button, value] { closeNorvoRoute(button, value); });
        }
        // Equal stretch: side by side, the buttons share the width equally.
        layout->addWidget(button, 1);
        m_buttons.push_back(button);
        m_looks.push_back(action.look);
        m_icons.push_back(action.icon);
    }
    applyTheme();
    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, &NorvoDialogActions::applyTheme);
}

// Searches from the end, so with filled, text, pop the third button wins. The test i-- > 0 lets
// index 0 be looked at and stops before the unsigned counter wraps.
QAbstractButton* NorvoDialogActions::defaultButton() const
{
    for (size_t i = m_buttons.size(); i-- > 0;) {
        const NorvoDialogButton::Look look = m_looks[i];
        if (look == NorvoDialogButton::Look::filled || look == NorvoDialogButton::Look::pop)
            return m_buttons[i];
    }
    return nullptr;
}

void NorvoDialogActions::applyTheme()
{
    // The strip's own rules sit over the app's button looks: text buttons
    // get a quiet fill so that they read as buttons next to a filled one.
    const ColorScheme s = ThemeController::current().scheme;
    // Each arg call fills the lowest marker left, at every place it occurs, so the calls must stay
    // in marker order; %6 serves both disabled rules. The disabled rule for filled buttons must
    // also stay below the plain danger one: their selectors weigh the same, so the later rule
    // wins.
    const QString sheet = QStringLiteral(R"(
QPushButton { min-height: %1px; border-radius: 24px; padding: 0px 16px; }
QPushButton[norvoButton="text"] {
    background-color: %2; color: %3; font-weight: 600; font-size: 14px;
}
QPushButton[norvoButton="text"]:hover { background-color: %4; }
QPushButton[norvoButton="text"]:pressed { background-color: %5; }
QPushButton[norvoButton="text"]:disabled { color: %6; }
QPushButton[norvoButton="filled"] { font-weight: 700; }
QPushButton[norvoButton="filled"][norvoTone="danger"] { background-color: %7; color: %8; }
QPushButton[norvoButton="filled"][norvoTone="danger"]:hover { background-color: %9; }
QPushButton[norvoButton="filled"]:disabled { background-color: %10; color: %6; }
QPushButton:focus { border: 2px solid %11; }
)")
                              .arg(kMinButtonHeight)
                              .arg(css(s.surfaceContainerHighest))
                              .arg(css(s.onSurface))
                              .arg(css(NorvoTint::alphaBlend(withOpacity(s.onSurface, 0.08), s.surfaceContainerHighest)))
                              .arg(css(NorvoTint::alphaBlend(withOpacity(s.onSurface, 0.12), s.surfaceContainerHighest)))
                              .arg(css(withOpacity(s.onSurface, 0.38)))
                              .arg(css(s.error))
                              .arg(css(s.onError))
                              .arg(css(NorvoTint::alphaBlend(withOpacity(s.onError, 0.08), s.error)))
                              .arg(css(withOpacity(s.onSurface, 0.12)))
                              .arg(css(s.primary));
    setStyleSheet(sheet);
    // Drawn in the label's colour, which the theme decides.
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_icons[i].isEmpty() || m_looks[i] == NorvoDialogButton::Look::pop)
            continue;
        const QColor ink = m_looks[i] == NorvoDialogButton::Look::filled ? s.onPrimary : s.onSurface;
        m_buttons[i]->setIcon(IconFont::icon(m_icons[i], ink, kIconSize));
        m_buttons[i]->setIconSize(QSize(kIconSize, kIconSize));
    }
}

} // namespace norvo
