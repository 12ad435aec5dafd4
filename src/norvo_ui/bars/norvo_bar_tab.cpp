/*
 * Paints one tab of a bar: an icon on a pill that widens and fades in as the tab is selected, with
 * an optional label of up to two lines below. The checked state changes at once and picks the font
 * weight and the icon and label colours, while m_selectedness follows through an animation and
 * drives the pill. labelLines() breaks the label for both sizeHint() and paintEvent(), so the
 * height asked for and the text drawn come from the same rule.
 */
#include "norvo_ui/bars/norvo_bar_tab.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "norvo_ui/bars/norvo_bottom_bar.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {
constexpr QRgb kSelectedFill = 0xFFC21CDA;
constexpr QRgb kSelectedLabelLight = 0xFF8A1F86;
constexpr QRgb kSelectedLabelDark = 0xFFF3D6F7;
constexpr int kLabelGap = 4;
constexpr int kLabelSide = 2;
constexpr int kMaxLines = 2;
} // namespace

NorvoBarTab::NorvoBarTab(const QString& icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_motion.setDuration(kMotionMs);
    m_motion.setEasingCurve(QEasingCurve::InOutCubic);
    connect(&m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_selectedness = value.toReal();
        update();
    });
}

void NorvoBarTab::setSelected(bool selected)
{
    if (selected == isChecked())
        return;
    setChecked(selected);
    // Starts from the present m_selectedness, so a tab switched back midway goes on from the
    // pill's current width instead of jumping.
    NorvoMotion::run(m_motion, m_selectedness, selected ? 1.0 : 0.0);
    update();
}

void NorvoBarTab::setShowsLabel(bool withLabel)
{
    m_withLabel = withLabel;
    // With the label gone the tab still has to tell what it is.
    setToolTip(withLabel ? m_hint : text());
    // The label counts in sizeHint(), so the layout has to ask again.
    updateGeometry();
    update();
}

void NorvoBarTab::setHint(const QString& hint)
{
    m_hint = hint;
    if (m_withLabel)
        setToolTip(hint);
}

QFont NorvoBarTab::labelFont() const
{
    const TextStyle style = ThemeController::current().text.labelSmall;
    return (isChecked() ? style.withWeight(QFont::Bold) : style).font();
}

QStringList NorvoBarTab::labelLines(int width) const
{
    const int room = std::max(1, width - 2 * kLabelSide);
    QTextLayout layout(text(), labelFont());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        if (lines.size() == kMaxLines - 1) {
            // The last allowed line takes the rest of the text, cut to fit.
            const QString rest = text().mid(line.textStart());
            lines << QFontMetrics(labelFont()).elidedText(rest, Qt::ElideRight, room);
            break;
        }
        // Drops the space at the break, which would push the centred line aside.
        lines << text().mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QSize NorvoBarTab::sizeHint() const
{
    int height = kPillHeight;
    if (m_withLabel) {
        const QFontMetrics metrics(labelFont());
        // Bold text is usually wider, so the line count, and with it the height, can differ
        // between a selected and an unselected tab. Widths below kPillWide count as kPillWide.
        const int lines = static_cast<int>(labelLines(std::max(width(), kPillWide)).size());
        height += kLabelGap + lines * metrics.height();
    }
    return {kPillWide + 2 * kLabelSide, height};
}

QSize NorvoBarTab::minimumSizeHint() const
{
    return {kPillWide, sizeHint().height()};
}

void NorvoBarTab::paintEvent(QPaintEvent*)
{
    const Theme theme = ThemeController::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    const QFontMetrics metrics(labelFont());
    const QStringList lines = m_withLabel ? labelLines(width()) : QStringList();
    const int contentHeight =
        kPillHeight +
        (lines.isEmpty() ? 0 : kLabelGap + static_cast<int>(lines.size()) * metrics.height());
    // Centres pill and label as one block, so at equal height a tab with fewer lines starts lower.
    const qreal top = (height() - contentHeight) / 2.0;

    // Goes from kPillNarrow at 0 to kPillWide at 1; at 0.5 the pill is halfway between and half
    // opaque.
    const qreal pillWidth = kPillNarrow + (kPillWide - kPillNarrow) * m_selectedness;
    const QRectF pill((width() - pillWidth) / 2.0, top, pillWidth, kPillHeight);
    QColor fill = QColor::fromRgba(kSelectedFill);
    fill.setAlphaF(static_cast<float>(m_selectedness));
    if (m_selectedness > 0) {
        QPainterPath path;
        path.addRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
        painter.fillPath(path, fill);
    }
    if (hasFocus()) {
        QPainterPath ring;
        // The ring runs 2 outside the pill, and a radius larger by the same 2 keeps the gap even
        // round the ends.
        ring.addRoundedRect(pill.adjusted(-2, -2, 2, 2), kPillHeight / 2.0 + 2,
                            kPillHeight / 2.0 + 2);
        painter.setPen(QPen(NorvoBottomBar::ink(theme), 1.5));
        painter.drawPath(ring);
    }

    const QColor ink = NorvoBottomBar::ink(theme);
    const QColor iconColour = isChecked() ? QColor(Qt::white) : ink;
    const QRectF iconBox(width() / 2.0 - kIconSize / 2.0, pill.center().y() - kIconSize / 2.0,
                         kIconSize, kIconSize);
    painter.drawPixmap(iconBox.topLeft(),
                       IconFont::pixmap(m_icon, iconColour, kIconSize, devicePixelRatioF()));

    if (lines.isEmpty())
        return;
    painter.setFont(labelFont());
    const QColor selectedLabel =
        QColor::fromRgba(theme.isDark() ? kSelectedLabelDark : kSelectedLabelLight);
    painter.setPen(isChecked() ? selectedLabel : ink);
    // For a QRectF, bottom() is exactly top plus height, so the label starts kLabelGap below the
    // pill, as contentHeight assumes.
    qreal y = pill.bottom() + kLabelGap;
    for (const QString& line : lines) {
        // The same side gaps as in labelLines(), so the lines fit the room they were broken for.
        painter.drawText(QRectF(kLabelSide, y, width() - 2 * kLabelSide, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter, line);
        y += metrics.height();
    }
}

} // namespace norvo
