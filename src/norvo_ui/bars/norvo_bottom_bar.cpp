/*
 * Builds a row of equal-width tabs from a list of items and paints the band and top line behind
 * them. A tap travels one way: the tab's click becomes requestSelect, and the highlight moves only
 * when setSelected is called in return. The text scale decides whether labels show and how tall
 * the bar is, so both are worked out again at construction, on show and on font or screen changes.
 */
#include "norvo_ui/bars/norvo_bottom_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "norvo_ui/bars/norvo_bar_tab.h"
#include "norvo_ui/controls/text_size.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr QRgb kBandLight[] = {0xFFF6DBE6, 0xFFE8DBF0};
constexpr QRgb kBandDark[] = {0xFF561A34, 0xFF371B4A};
constexpr QRgb kLineLight = 0xFFE3C4D6;
constexpr QRgb kLineDark = 0xFF5E3450;
constexpr QRgb kInkLight = 0xFF5E5866;
constexpr QRgb kInkDark = 0xFFC9C4CF;
} // namespace

NorvoBottomBar::NorvoBottomBar(std::vector<NorvoBarItem> items, int selected, QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // 1 at the top keeps the tabs off the border line.
    row->setContentsMargins(0, 1, 0, 0);
    row->setSpacing(0);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        // The bar is the Qt parent and so deletes the tabs; m_tabs just points at them, in item
        // order, which makes a vector position the tab's index.
        auto* tab = new NorvoBarTab(items[i].icon, items[i].label, this);
        tab->setHint(items[i].hint);
        row->addWidget(tab, 1);
        // The index is captured by value because the loop variable is gone by the time of a click.
        connect(tab, &NorvoBarTab::clicked, this, [this, i] { Q_EMIT requestSelect(i); });
        m_tabs.push_back(tab);
    }
    setSelected(selected);
    applyTextScale();
}

NorvoBarTab* NorvoBottomBar::tab(int index) const
{
    return index >= 0 && index < count() ? m_tabs[index] : nullptr;
}

// An index outside the tabs, such as -1, is stored as given and leaves no tab selected.
void NorvoBottomBar::setSelected(int index)
{
    m_selected = index;
    for (int i = 0; i < count(); ++i)
        m_tabs[i]->setSelected(i == index);
}

// The limit is inclusive: a scale of exactly 1.5 still shows labels.
bool NorvoBottomBar::showsLabels() const
{
    return TextSize::scaleOf(this) <= kLabelScaleLimit;
}

void NorvoBottomBar::applyTextScale()
{
    const bool labels = showsLabels();
    for (NorvoBarTab* tab : m_tabs)
        tab->setShowsLabel(labels);
    // Measured after the label switch above, so the height fits what the tabs now show. The extra
    // 1 is the layout's top margin: a tallest tab of 70 gives 71, while one of 60 gives the
    // minimum of 66.
    int tallest = 0;
    for (NorvoBarTab* tab : m_tabs)
        tallest = std::max(tallest, tab->sizeHint().height());
    setFixedHeight(std::max(kMinHeight, tallest + 1));
}

QSize NorvoBottomBar::sizeHint() const
{
    // The height is the fixed one set by applyTextScale; only the width comes from the layout.
    return {QWidget::sizeHint().width(), height()};
}

QLinearGradient NorvoBottomBar::barGradient(const Theme& theme, const QRectF& rect)
{
    const QRgb* band = theme.isDark() ? kBandDark : kBandLight;
    QLinearGradient gradient(rect.topLeft(), rect.topRight());
    gradient.setColorAt(0, QColor::fromRgba(band[0]));
    gradient.setColorAt(1, QColor::fromRgba(band[1]));
    return gradient;
}

QColor NorvoBottomBar::ink(const Theme& theme)
{
    return QColor::fromRgba(theme.isDark() ? kInkDark : kInkLight);
}

QColor NorvoBottomBar::barLine(const Theme& theme)
{
    return QColor::fromRgba(theme.isDark() ? kLineDark : kLineLight);
}

void NorvoBottomBar::paintEvent(QPaintEvent*)
{
    const Theme theme = ThemeController::current();
    QPainter painter(this);
    painter.fillRect(rect(), barGradient(theme, QRectF(rect())));
    painter.fillRect(QRect(0, 0, width(), 1), barLine(theme));
}

void NorvoBottomBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window may have moved to a screen with another text scale.
    applyTextScale();
}

void NorvoBottomBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ScreenChangeInternal)
        applyTextScale();
}

} // namespace norvo
