/*
 * Lays out a page's top bar and moves the actions that do not fit its width into a menu. The
 * caller's items are kept in order in m_actions; each change to them, and each resize, goes
 * through refit(), which adds the hints item, asks BarFit which indexes stay in the row and which
 * go to the menu, and then fills m_actionsRow and m_menu. openMore() hands copies of the menu's
 * actions to a coroutine that waits for the choice and runs it. Colours take a separate path:
 * recolour() redraws icons and title from the foreground set or the palette.
 */
#include "norvo_ui/bars/norvo_app_bar.h"

#include <exception>
#include <mutex>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include <QCoroTask>

#include "norvo_ui/bars/hints_launcher.h"
#include "norvo_ui/controls/elided_label.h"
#include "norvo_ui/dialogs/norvo_menu.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"

namespace norvo {

namespace {

constexpr int kIconSize = 24;
constexpr int kButtonSize = 48;
// Holds the icon's name on each button made by iconButton(), so that recolour() can render the
// same icon again in a new ink.
constexpr const char* kIconProperty = "norvoBarIcon";

NorvoAppBar::NavButtonsFactory& navFactory()
{
    static NorvoAppBar::NavButtonsFactory s_factory;
    return s_factory;
}

// The title row is one node for assistive technology: a header labelled with the title.
QAccessibleInterface* accessibleBar(const QString& className, QObject* object)
{
    if (className == QLatin1String("norvo::NorvoAppBar") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
    return nullptr;
}

// Takes its arguments by value because the coroutine can go on after openMore() has returned; the
// QPointer turns null if the bar is destroyed while the menu is open.
QCoro::Task<void> runMoreMenu(QPointer<NorvoAppBar> bar, QRect anchor, std::vector<BarAction> moved)
{
    try {
        std::vector<NorvoMenuRow> rows;
        const QColor primary = ThemeController::current().scheme.primary;
        // Each row's id is its index in moved, which is how the answer is mapped back to an action
        // below.
        for (int i = 0; i < static_cast<int>(moved.size()); ++i)
            rows.push_back(norvoIconMenuItem(i, moved[i].icon, moved[i].label, primary));
        QCoro::Task<QVariant> shown = norvoMenu(bar, anchor, std::move(rows));
        const QVariant chosen = co_await std::move(shown);
        if (!bar || !chosen.isValid())
            co_return;
        const int index = chosen.toInt();
        if (index >= 0 && index < static_cast<int>(moved.size()) && moved[index].onPressed)
            moved[index].onPressed();
    } catch (const std::exception& error) {
        // openMore() does not await this task, so a failure in the menu or in the chosen action is
        // logged here instead of being passed on.
        debugLog(QStringLiteral("app bar"), QString::fromUtf8(error.what()));
    } catch (...) {
        debugLog(QStringLiteral("app bar"), QStringLiteral("unknown error in the More menu"));
    }
}

} // namespace

void NorvoAppBar::setNavButtonsFactory(NavButtonsFactory factory)
{
    navFactory() = std::move(factory);
}

QToolButton* NorvoAppBar::iconButton(const QString& icon, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setProperty("norvoIconButton", true);
    button->setProperty(kIconProperty, icon);
    const QColor ink = parent ? parent->palette().color(QPalette::WindowText)
                              : ThemeController::current().scheme.onSurface;
    button->setIcon(IconFont::icon(icon, ink, kIconSize));
    return button;
}

NorvoAppBar::NorvoAppBar(const QString& title, QWidget* parent)
    : QWidget(parent), m_titleLabel(new ElidedLabel(this)), m_row(new QHBoxLayout(this)),
      m_actionsRow(new QHBoxLayout),
      m_more(iconButton(QStringLiteral("more_vert"), QStringLiteral("More"), this))
{
    static std::once_flag accessible;
    std::call_once(accessible, [] { QAccessible::installFactory(accessibleBar); });

    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // Narrow bars are the fitting rule's business: the row must not force the window wider.
    m_row->setSizeConstraint(QLayout::SetNoConstraint);

    // The factory is read once per bar, here, so it has to be set before the bar is made; it may
    // also return null, which leaves the bar without navigation buttons.
    if (navFactory()) {
        m_nav = navFactory()();
        if (m_nav) {
            m_nav->setParent(this);
            m_row->addWidget(m_nav, 0, Qt::AlignVCenter);
        }
    }

    // The title and the middle control share one slot: 4 before, 8 after.
    m_row->addSpacing(4);
    QFont font = ThemeController::current().text.titleSmall.font();
    m_titleLabel->setFont(font);
    m_titleLabel->setEllipsisMinimum(true);
    m_titleLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_row->addWidget(m_titleLabel, 0);
    m_row->addStretch(1);
    m_row->addSpacing(8);
    m_actionsRow->setSpacing(0);
    m_row->addLayout(m_actionsRow);
    m_row->addSpacing(static_cast<int>(BarFit::kEndPadding));

    m_hints.slot = {BarFit::Kind::barAction, std::nullopt};
    m_hints.action = BarAction{QStringLiteral("help"), QString::fromLatin1(kHintsLabel),
                               [this] { HintsLauncher::show(this); }};
    auto* hintsButton = iconButton(m_hints.action->icon, m_hints.action->label, this);
    connect(hintsButton, &QToolButton::clicked, this, [this] { m_hints.action->onPressed(); });
    m_hints.widget = hintsButton;

    m_more->hide();
    connect(m_more, &QToolButton::clicked, this, &NorvoAppBar::openMore);

    setTitle(title);
    // Comes last because refit() shows or hides the hints button and m_more, which have to exist
    // by then.
    refit(true);
}

void NorvoAppBar::setTitle(const QString& title)
{
    m_title = title;
    m_titleLabel->setText(title);
    m_titleLabel->setVisible(!m_middle && !title.isEmpty());
    setAccessibleName(title);
}

void NorvoAppBar::setMiddle(QWidget* middle)
{
    if (m_middle == middle)
        return;
    if (m_middle) {
        m_row->removeWidget(m_middle);
        m_middle->hide();
    }
    m_middle = middle;
    // The old control has left the row by now, so the item after the title is the stretch again;
    // with a new middle control its factor drops to 0 and it moves one place on.
    const int slot = m_row->indexOf(m_titleLabel);
    // The stretch after the title gives way to a middle control, which takes the free width itself.
    m_row->setStretch(slot + 1, middle ? 0 : 1);
    if (middle) {
        middle->setParent(this);
        m_row->insertWidget(slot + 1, middle, 1);
        middle->show();
    }
    setTitle(m_title);
    refit(true);
}

void NorvoAppBar::setLeading(QWidget* leading)
{
    if (m_leading == leading)
        return;
    if (m_leading) {
        m_row->removeWidget(m_leading);
        // Unlike a replaced middle control, the old leading widget is destroyed, and only once
        // control is back in the event loop, so its own click handler may make this call.
        m_leading->deleteLater();
    }
    m_leading = leading;
    if (leading) {
        leading->setParent(this);
        m_row->insertWidget(m_nav ? 1 : 0, leading, 0, Qt::AlignVCenter);
        leading->show();
    }
    refit(true);
}

void NorvoAppBar::insertItem(int position, Item item)
{
    item.widget->setParent(this);
    m_actions.insert(m_actions.begin() + position, std::move(item));
    refit(true);
}

void NorvoAppBar::addAction(QWidget* control)
{
    insertItem(static_cast<int>(m_actions.size()),
               {{BarFit::Kind::control, std::nullopt}, control, std::nullopt});
}

void NorvoAppBar::addSpacer(std::optional<int> width)
{
    auto* gap = new QWidget(this);
    gap->setFixedSize(width.value_or(0), 1);
    // An unset width reaches BarFit as no value rather than 0, while the gap widget itself is 0
    // wide.
    std::optional<qreal> counted;
    if (width)
        counted = *width;
    insertItem(static_cast<int>(m_actions.size()),
               {{BarFit::Kind::spacer, counted}, gap, std::nullopt});
}

void NorvoAppBar::addBarAction(BarAction action)
{
    QToolButton* button = iconButton(action.icon, action.label, this);
    // Copied out first, since the action is moved into its item below while the button still needs
    // the handler.
    const auto onPressed = action.onPressed;
    connect(button, &QToolButton::clicked, this, [onPressed] {
        if (onPressed)
            onPressed();
    });
    insertItem(static_cast<int>(m_actions.size()),
               {{BarFit::Kind::barAction, std::nullopt}, button, std::move(action)});
}

void NorvoAppBar::clearActions()
{
    for (Item& item : m_actions) {
        if (item.widget) {
            m_actionsRow->removeWidget(item.widget);
            // Deferred deletion lets an action clear the bar from its own click.
            item.widget->deleteLater();
        }
    }
    m_actions.clear();
    refit(true);
}

void NorvoAppBar::setBackground(std::optional<QColor> colour)
{
    m_background = colour;
    update();
}

void NorvoAppBar::setForeground(std::optional<QColor> colour)
{
    m_foreground = colour;
    // An empty palette sets no role of its own, so without a colour the bar inherits its palette
    // again. With one, the Disabled group is left alone and disabled controls keep their own
    // colours.
    QPalette p;
    if (colour) {
        p = palette();
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            p.setColor(QPalette::Active, role, *colour);
            p.setColor(QPalette::Inactive, role, *colour);
        }
    }
    setPalette(p);
    recolour();
}

std::vector<NorvoAppBar::Item> NorvoAppBar::withHints() const
{
    std::vector<BarFit::Slot> slots;
    for (const Item& item : m_actions)
        slots.push_back(item.slot);
    std::vector<Item> all = m_actions;
    // The hints item joins only this copy, so clearActions() cannot remove it; the copied QPointer
    // still names the one hints button.
    all.insert(all.begin() + BarFit::hintsPosition(slots), m_hints);
    return all;
}

void NorvoAppBar::refit(bool force)
{
    const std::vector<Item> all = withHints();
    std::vector<BarFit::Slot> slots;
    for (const Item& item : all)
        slots.push_back(item.slot);
    const BarFit::Result fit =
        BarFit::fit(slots, width(), m_leading != nullptr, m_middle != nullptr);
    // A fit names items by index, so the same result can stand for other widgets once the items
    // have changed; callers that change them pass force, a plain resize does not.
    if (!force && m_lastFit == fit)
        return;
    m_lastFit = fit;

    // takeAt() hands over the layout item but not the widget, so deleting it leaves the buttons
    // alive as children of the bar.
    while (QLayoutItem* taken = m_actionsRow->takeAt(0))
        delete taken;
    for (int index : fit.row) {
        QWidget* widget = index == BarFit::kMore ? m_more : all[index].widget.data();
        m_actionsRow->addWidget(widget, 0, Qt::AlignVCenter);
        widget->show();
    }
    m_more->setVisible(!fit.menu.empty());
    m_menu.clear();
    for (int index : fit.menu) {
        // The button stays a hidden child, so it can return to the row when the bar widens.
        all[index].widget->hide();
        m_menu.push_back(all[index]);
    }
    // Laid out now rather than on the next pass, so the row never shows a
    // frame with "More" stacked on another button.
    m_row->activate();
}

QToolButton* NorvoAppBar::moreButton() const
{
    return m_menu.empty() ? nullptr : m_more;
}

QStringList NorvoAppBar::menuLabels() const
{
    QStringList labels;
    // Reads action without a check, as openMore() does, so the fit must put only items with an
    // action into the menu.
    for (const Item& item : m_menu)
        labels << item.action->label;
    return labels;
}

QStringList NorvoAppBar::barActionLabels() const
{
    QStringList labels;
    if (!m_lastFit)
        return labels;
    // Rebuilds the list that the last fit's indexes refer to; they still match because
    // insertItem() and clearActions() refit at once.
    const std::vector<Item> all = withHints();
    for (int index : m_lastFit->row) {
        if (index != BarFit::kMore && all[index].action)
            labels << all[index].action->label;
    }
    return labels;
}

void NorvoAppBar::openMore()
{
    // Copies, because a resize while the menu is open can rebuild m_menu.
    std::vector<BarAction> moved;
    for (const Item& item : m_menu)
        moved.push_back(*item.action);
    const QRect anchor(m_more->mapToGlobal(QPoint(0, 0)), m_more->size());
    // Runs on its own; the menu route keeps it alive until a row is chosen or the menu closes.
    runMoreMenu(this, anchor, std::move(moved));
}

void NorvoAppBar::recolour()
{
    const QColor ink = m_foreground.value_or(palette().color(QPalette::WindowText));
    // Searches the whole tree below the bar; buttons without the icon property, such as a search
    // field's clear button, are passed over.
    for (QToolButton* button : findChildren<QToolButton*>()) {
        const QString icon = button->property(kIconProperty).toString();
        if (!icon.isEmpty())
            button->setIcon(IconFont::icon(icon, ink, kIconSize));
    }
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, ink);
    m_titleLabel->setPalette(titlePalette);
    // The back and forward buttons take the bar's ink from a property: a
    // palette set on them would be reset by any style sheet on the bar.
    if (m_nav)
        m_nav->setProperty("norvoInk", m_foreground ? QVariant(*m_foreground) : QVariant());
}

QSize NorvoAppBar::sizeHint() const
{
    return {QWidget::sizeHint().width(), kHeight};
}

QSize NorvoAppBar::minimumSizeHint() const
{
    // The bar never asks for the width of all its actions: that is what "More" is for.
    return {0, kHeight};
}

void NorvoAppBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background.value_or(ThemeController::current().scheme.surface));
}

void NorvoAppBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refit();
}

void NorvoAppBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        recolour();
}

} // namespace norvo
