/*
 * Draws and measures the tappable header of a panel: a badge, a title with an optional summary or
 * alert below it, and a fold arrow. Setters that change the summary, alert or fold state ask the
 * layout for a new height, move the child widgets and repaint. Measuring and painting share the
 * same style, column and line-breaking helpers, so the reserved height fits the drawn text. A
 * click does not change the fold state here; that happens through setOpen(). Assistive technology
 * sees the whole row as one button.
 */
#include "norvo_ui/controls/norvo_panel_header.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "norvo_ui/controls/norvo_badge.h"
#include "norvo_ui/controls/norvo_fold_arrow.h"
#include "norvo_ui/controls/norvo_splash.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

constexpr int kPadLeft = 16;
constexpr int kPadRight = 12;
constexpr int kPadVertical = 12;
constexpr int kBadge = 38;
constexpr int kArrow = 34;
constexpr int kGap = 12;
constexpr int kAlertIcon = 18;
constexpr int kAlertIconGap = 4;
constexpr int kAlertLines = 2;
constexpr qreal kSplashRadius = 16;

// Used for both height and painting; a style changed in only one of them would put the text out of
// place.
TextStyle titleStyle(const Theme& theme)
{
    TextStyle style = theme.text.titleMedium.withWeight(QFont::Bold);
    style.letterSpacing = 0.2;
    return style;
}

TextStyle summaryStyle(const Theme& theme, bool alert)
{
    return alert ? theme.text.bodySmall.withWeight(QFont::Bold) : theme.text.bodySmall;
}

// Lays `text` out in at most `maxLines` lines of `width`, the last one elided.
QStringList linesOf(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QStringList lines;
    const QFontMetricsF metrics(font);
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides how much text this line takes, and the next createLine() carries on
        // after it, so it must be set within the loop.
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

/** One button node for the whole header, so a screen reader reads the title and the fold state once. */
class HeaderAccessible : public QAccessibleWidget
{
public:
    explicit HeaderAccessible(NorvoPanelHeader* header)
        : QAccessibleWidget(header, QAccessible::Button)
    {
    }

    NorvoPanelHeader* header() const { return static_cast<NorvoPanelHeader*>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return header()->title();
        // The summary is offered only while it is drawn, so what is read out matches the screen.
        if (kind == QAccessible::Description && header()->showsSummary())
            return header()->summary();
        return QAccessibleWidget::text(kind);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        // Exactly one of expanded and collapsed is set, both taken from the header's current flag.
        s.expanded = header()->isOpen();
        s.collapsed = !header()->isOpen();
        return s;
    }
    // The badge and arrow are child widgets and would otherwise appear as separate nodes under the
    // button.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString& action) override
    {
        // Going through click() makes an assistive press emit the same clicked() as a pointer tap.
        if (action == QAccessibleActionInterface::pressAction())
            header()->click();
    }
};

// Qt calls this with a class name when it needs an accessible interface. The name includes the
// namespace and must follow any renaming of the class, or the header loses its fold state for
// screen readers; null leaves the request to other factories.
QAccessibleInterface* headerFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("norvo::NorvoPanelHeader") && object && object->isWidgetType())
        return new HeaderAccessible(static_cast<NorvoPanelHeader*>(object));
    return nullptr;
}

} // namespace

NorvoPanelHeader::NorvoPanelHeader(const QString& icon, const QString& title, QWidget* parent)
    : QAbstractButton(parent)
    , m_badge(new NorvoBadge(icon, kBadge, this))
    , m_arrow(new NorvoFoldArrow(false, kArrow, this))
    , m_splash(new NorvoSplash(this))
{
    // A function-local static is initialised once, so the first header installs the factory and
    // later ones do not add it again.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(headerFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The title is kept as the button's text, which paintEvent() reads back through text().
    setText(title);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The parts are pictures inside the one button: taps go to the header.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NorvoPanelHeader::setTitle(const QString& title)
{
    setText(title);
    updateGeometry();
    update();
}

void NorvoPanelHeader::setSummary(const QString& summary)
{
    if (summary == m_summary)
        return;
    m_summary = summary;
    updateGeometry();
    // Places the parts for the present height; if the layout then changes it, resizeEvent() places
    // them again.
    placeParts();
    update();
}

void NorvoPanelHeader::setAlert(bool alert)
{
    if (alert == m_alert)
        return;
    m_alert = alert;
    m_badge->setAlertDot(alert);
    updateGeometry();
    placeParts();
    update();
}

void NorvoPanelHeader::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    m_arrow->setOpen(open);
    // Opening hides a plain summary and closing brings it back, so the wanted height may change.
    updateGeometry();
    placeParts();
    update();
    // Comes after m_open is set, because a screen reader may answer the event by asking for the
    // state at once.
    announceState();
}

void NorvoPanelHeader::announceState()
{
    // This state is a mask of what changed, not the new values. Both bits are marked because each
    // fold change swaps them; the values themselves come from HeaderAccessible::state().
    QAccessible::State changed;
    changed.expanded = true;
    changed.collapsed = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

bool NorvoPanelHeader::showsSummary() const
{
    // A plain summary stands in for the body while closed; an alert stays visible when open too.
    // An empty text takes no space in either case.
    return !m_summary.isEmpty() && (!m_open || m_alert);
}

QRectF NorvoPanelHeader::textColumn(int width) const
{
    // At width 320 the column runs from 16 + 38 + 12 = 66 to 320 - 12 - 34 - 12 = 262, so it is
    // 196 wide. Only the horizontal extent counts: top and height stay 0, and callers set their
    // own.
    const qreal left = kPadLeft + kBadge + kGap;
    const qreal right = width - kPadRight - kArrow - kGap;
    return QRectF(left, 0, std::max<qreal>(0, right - left), 0);
}

int NorvoPanelHeader::summaryHeight(int columnWidth) const
{
    if (!showsSummary())
        return 0;
    const Theme theme = ThemeController::current();
    const TextStyle style = summaryStyle(theme, m_alert);
    if (!m_alert)
        return style.lineHeight;
    // The icon and its gap take 22, leaving 174 of a 196 column. The floor of 1 below keeps a very
    // narrow header from asking for a zero or negative line width.
    const qreal textWidth = columnWidth - kAlertIcon - kAlertIconGap;
    const int lines = static_cast<int>(linesOf(m_summary, style.font(), std::max<qreal>(1, textWidth), kAlertLines).size());
    // Never less than the icon: with a line height of 16, one line reserves 18 and two lines
    // reserve 32.
    return std::max(kAlertIcon, std::max(1, lines) * style.lineHeight);
}

int NorvoPanelHeader::heightForWidth(int width) const
{
    const Theme theme = ThemeController::current();
    const int column = titleStyle(theme).lineHeight + summaryHeight(static_cast<int>(textColumn(width).width()));
    // The tallest part decides. While the text is no taller than the badge, the result is 2 * 12 +
    // 38 = 62.
    return 2 * kPadVertical + std::max({kBadge, kArrow, column});
}

QSize NorvoPanelHeader::sizeHint() const
{
    // Measures at 320 or at the real width if that is larger, since an alert may need fewer lines
    // in a wider header.
    const int width = std::max(this->width(), 320);
    return {320, heightForWidth(width)};
}

QSize NorvoPanelHeader::minimumSizeHint() const
{
    // Leaves 40 for the text: 16 + 38 + 24 + 34 + 12 + 40 = 164 wide, and 62 high.
    return {kPadLeft + kBadge + 2 * kGap + kArrow + kPadRight + 40, 2 * kPadVertical + kBadge};
}

void NorvoPanelHeader::placeParts()
{
    m_badge->move(kPadLeft, (height() - kBadge) / 2);
    m_arrow->move(width() - kPadRight - kArrow, (height() - kArrow) / 2);
}

void NorvoPanelHeader::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeParts();
}

void NorvoPanelHeader::paintEvent(QPaintEvent*)
{
    const Theme theme = ThemeController::current();
    const ColorScheme& scheme = theme.scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kSplashRadius, kSplashRadius);
    QColor ink = scheme.onSurface;
    ink.setAlphaF(0.10f);
    // Painted first, so the text stays on top of the splash.
    m_splash->paint(painter, shape, ink);
    if (hasFocus()) {
        QColor ring = scheme.primary;
        ring.setAlphaF(0.6f);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the same 1 as the rectangle, which keeps the ring's corners
        // parallel to the header's outline.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kSplashRadius - 1, kSplashRadius - 1);
    }

    const QRectF column = textColumn(width());
    const TextStyle title = titleStyle(theme);
    const int summary = summaryHeight(static_cast<int>(column.width()));
    // Centres title and summary as one block: in a height of 62, line heights of 24 and 16 start
    // at 11. Without a summary its height is 0 and the title is centred alone.
    qreal y = (height() - (title.lineHeight + summary)) / 2.0;

    const QFont titleFont = title.font();
    painter.setFont(titleFont);
    painter.setPen(scheme.onSurface);
    painter.drawText(QRectF(column.left(), y, column.width(), title.lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetricsF(titleFont).elidedText(text(), Qt::ElideRight, column.width()));
    y += title.lineHeight;
    if (!showsSummary())
        return;

    const TextStyle style = summaryStyle(theme, m_alert);
    const QFont font = style.font();
    painter.setFont(font);
    if (!m_alert) {
        painter.setPen(scheme.onSurfaceVariant);
        painter.drawText(QRectF(column.left(), y, column.width(), style.lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font).elidedText(m_summary, Qt::ElideRight, column.width()));
        return;
    }
    const QPixmap warning = IconFont::pixmap(QStringLiteral("error"), scheme.error, kAlertIcon, devicePixelRatioF());
    const qreal textLeft = column.left() + kAlertIcon + kAlertIconGap;
    // Once the icon and gap fit, this is the width summaryHeight() measured with, so the text
    // breaks at the same places.
    const QStringList lines = linesOf(m_summary, font, column.right() - textLeft, kAlertLines);
    const qreal firstLineMiddle = y + style.lineHeight / 2.0;
    // The icon is centred on the first line, not on the block. With a line height of 16 that would
    // be y - 1, so max() holds it at y, clear of the title.
    painter.drawPixmap(QPointF(column.left(), std::round(std::max(y, firstLineMiddle - kAlertIcon / 2.0))), warning);
    painter.setPen(scheme.error);
    for (const QString& line : lines) {
        painter.drawText(QRectF(textLeft, y, column.right() - textLeft, style.lineHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += style.lineHeight;
    }
}

void NorvoPanelHeader::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_splash->press(event->position());
    QAbstractButton::mousePressEvent(event);
}

void NorvoPanelHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Let go before the base call, as a slot on clicked() may destroy the header.
    m_splash->release();
    QAbstractButton::mouseReleaseEvent(event);
}

void NorvoPanelHeader::enterEvent(QEnterEvent* event)
{
    m_splash->setHovered(true);
    QAbstractButton::enterEvent(event);
}

void NorvoPanelHeader::leaveEvent(QEvent* event)
{
    m_splash->setHovered(false);
    QAbstractButton::leaveEvent(event);
}

} // namespace norvo
