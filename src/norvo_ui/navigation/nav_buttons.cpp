/*
 * Keeps a back and a forward arrow in step with the shared NavHistory. A click only asks the
 * history to move, with this widget as the context from which the route is found. The arrows are
 * not touched there: the history's changed signal, a show event, a dynamic property, a new palette
 * or a new parent each lead to refresh(), which works out both icons and enabled states afresh.
 */
#include "norvo_ui/navigation/nav_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>

#include "norvo_ui/navigation/nav_history.h"
#include "norvo_ui/theme/icon_font.h"

namespace norvo {

namespace {
constexpr int kButtonSize = 40;
constexpr int kIconSize = 24;

QToolButton* makeButton(QWidget* parent, const QString& tooltip)
{
    auto* button = new QToolButton(parent);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setProperty("norvoIconButton", true);
    return button;
}
} // namespace

NavButtons::NavButtons(std::optional<QColor> backColour, QWidget* parent)
    : QWidget(parent), m_backColour(backColour), m_back(makeButton(this, tr("Back"))),
      m_forward(makeButton(this, tr("Forward")))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_back);
    layout->addWidget(m_forward);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    connect(m_back, &QToolButton::clicked, this, [this] { NavHistory::instance().back(this); });
    connect(m_forward, &QToolButton::clicked, this, [this] { NavHistory::instance().forward(this); });
    connect(&NavHistory::instance(), &NavHistory::changed, this, &NavButtons::refresh);
    refresh();
}

void NavButtons::refresh()
{
    const bool canBack = NavHistory::instance().canBack(this);
    const bool canForward = NavHistory::instance().canForward(this);
    // A bar of its own colours says so through "norvoInk".
    const QColor barInk = property("norvoInk").value<QColor>();
    // Read from the Active group whatever state the widget is in, so an inactive window does not
    // change the ink.
    const QColor ink = barInk.isValid() ? barInk : palette().color(QPalette::Active, QPalette::WindowText);
    QColor disabled = ink;
    disabled.setAlphaF(0.38);
    // The caller's back colour applies only while going back is possible. With a red back colour
    // and white ink, the arrows are red and white; at the end of the history both fall to the ink
    // at 38% opacity.
    const QColor backInk = canBack ? m_backColour.value_or(ink) : disabled;
    m_back->setIcon(IconFont::icon(QStringLiteral("arrow_back"), backInk, kIconSize));
    m_back->setEnabled(canBack);
    m_forward->setIcon(
        IconFont::icon(QStringLiteral("arrow_forward"), canForward ? ink : disabled, kIconSize));
    m_forward->setEnabled(canForward);
}

void NavButtons::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page may have been moved onto a stack since it was made.
    refresh();
}

bool NavButtons::event(QEvent* event)
{
    // Setting "norvoInk" after construction arrives here, which is how a bar recolours buttons
    // that already exist.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::DynamicPropertyChange)
        refresh();
    return handled;
}

void NavButtons::changeEvent(QEvent* event)
{
    // A new parent matters because canBack() finds the route by walking up the parents.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        refresh();
}

} // namespace norvo
