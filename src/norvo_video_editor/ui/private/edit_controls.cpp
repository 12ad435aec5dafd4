/*
 * Draws the editor's own controls in the colours of the current theme: an icon button with a
 * wrapping label, a switch and a slider with two thumbs. The scheme is read at each paint, so a
 * repaint is enough to follow a theme change. The slider maps between values and pixels through
 * one track rectangle, shared by painting and mouse handling. A drag does not alter its range: it
 * emits moved, and the thumbs stay where they are until the owner answers with setRange.
 */
#include "norvo_video_editor/ui/private/edit_controls.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "norvo_video_editor/services/video_edit.h"

namespace norvo::video_edit {

namespace {

constexpr int kIconSize = 24;
constexpr int kPad = 8;
constexpr qreal kThumbRadius = 8;
constexpr qreal kTrackHeight = 4;

// Multiplies the alpha the colour already has, so a half transparent colour at 0.38 ends up at
// 0.19.
QColor faded(QColor c, double opacity)
{
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

// At most two lines of `text` in `width`, the second cut with an ellipsis.
QStringList twoLines(const QString& text, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString rest = text;
    // The second pass always ends in this branch: whatever is left goes on line two, cut if it is
    // too long.
    while (!rest.isEmpty() && lines.size() < 2) {
        if (lines.size() == 1 || metrics.horizontalAdvance(rest) <= width) {
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // The longest run of whole words that fits the first line.
        int cut = int(rest.size());
        // Steps back from space to space. "Add a song" is tried whole, then as "Add a", then as
        // "Add"; when that is still too wide no space is left and cut becomes 0.
        while (cut > 0 && metrics.horizontalAdvance(rest.left(cut)) > width) {
            const int space = int(rest.lastIndexOf(QLatin1Char(' '), cut - 1));
            cut = space > 0 ? space : 0;
        }
        // Not even the first word fits, so the whole text becomes one cut line instead of breaking
        // inside a word.
        if (cut <= 0) {
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << rest.left(cut);
        // Trimming drops the space at the break, which would otherwise push the second line off
        // centre.
        rest = rest.mid(cut).trimmed();
    }
    return lines;
}

} // namespace

EditTool::EditTool(const QString& icon, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The button's own text is the one store of the label; size and painting read it from there. The
// accessible name is a separate property and has to be set along with it.
void EditTool::setLabel(const QString& label)
{
    setText(label);
    setAccessibleName(label);
    update();
}

QSize EditTool::sizeHint() const
{
    const QFontMetrics metrics(font());
    // The height depends on the width the button has now, because that decides how the label
    // wraps. The floor of 40 keeps a very narrow button from being measured with no usable width.
    // With a font 16 high, one line needs 60 and is raised to kMinHeight, while two lines need 76.
    const int lines = int(twoLines(text(), metrics, std::max(40, width() - 2 * kPad)).size());
    return {96, std::max(kMinHeight, kPad + kIconSize + 4 + lines * metrics.height() + kPad)};
}

QSize EditTool::minimumSizeHint() const
{
    // The width may shrink far below the hint, but the height may not, so a wrapped label keeps
    // its room.
    return {48, sizeHint().height()};
}

void EditTool::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ThemeController::current().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isEnabled() ? scheme.primary : faded(scheme.onSurface, 0.38);
    const QColor border = isEnabled() ? scheme.outline : faded(scheme.onSurface, 0.12);
    // A pen one pixel wide is centred on its path. The inset of half a pixel puts the border on
    // whole pixels and inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isDown() || underMouse())
        painter.fillRect(box, faded(scheme.primary, isDown() ? 0.12 : 0.06));
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, 12, 12);

    const QFontMetrics metrics(font());
    const QStringList lines = twoLines(text(), metrics, width() - 2 * kPad);
    const int textHeight = int(lines.size()) * metrics.height();
    // Icon, gap and text are centred as one block. The gap of 4 is also counted in sizeHint, so
    // change both together.
    const int top = (height() - (kIconSize + 4 + textHeight)) / 2;
    const QPixmap icon = IconFont::pixmap(m_icon, ink, kIconSize, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - kIconSize) / 2.0, top), icon);
    painter.setPen(ink);
    for (int i = 0; i < lines.size(); ++i) {
        const QRect line(kPad, top + kIconSize + 4 + i * metrics.height(), width() - 2 * kPad,
                         metrics.height());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, lines[i]);
    }
}

EditSwitch::EditSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void EditSwitch::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ThemeController::current().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal opacity = isEnabled() ? 1 : 0.38;
    // At the hinted height of 32 the track is 28 high and r is 14, so the thumb has a radius of 10
    // when on and 6 when off. Its centre stays r away from the end, where the round cap has its
    // own centre.
    const QRectF track = QRectF(rect()).adjusted(1, 2, -1, -2);
    const qreal r = track.height() / 2;
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(scheme.primary, opacity));
    } else {
        painter.setPen(QPen(faded(scheme.outline, opacity), 2));
        painter.setBrush(faded(scheme.surfaceContainerHighest, opacity));
    }
    painter.drawRoundedRect(track, r, r);
    const qreal thumb = isChecked() ? r - 4 : r - 8;
    const QPointF centre(isChecked() ? track.right() - r : track.left() + r, track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(isChecked() ? scheme.onPrimary : scheme.outline, opacity));
    painter.drawEllipse(centre, thumb, thumb);
}

RangeSlider::RangeSlider(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void RangeSlider::setLength(double length)
{
    // At least 1, because xOf divides by the length.
    m_length = std::max(1.0, length);
    update();
}

// Takes the values as given and emits nothing, so the owner can call it while handling moved
// without starting a loop.
void RangeSlider::setRange(double start, double end)
{
    m_start = start;
    m_end = end;
    update();
}

QSize RangeSlider::sizeHint() const
{
    return {240, fontMetrics().height() + 36};
}

QSize RangeSlider::minimumSizeHint() const
{
    return {120, sizeHint().height()};
}

QRectF RangeSlider::track() const
{
    const qreal y = height() - 18;
    // Room at the ends for the thumbs' labels.
    const qreal side = 24;
    return QRectF(side, y - kTrackHeight / 2, std::max<qreal>(1, width() - 2 * side), kTrackHeight);
}

// The inverse of valueAt. In a widget 248 wide the track runs from 24 to 224, so with a length of
// 10000 the value 2500 sits at 74, and 74 reads back as 2500.
double RangeSlider::xOf(double value) const
{
    const QRectF t = track();
    return t.left() + t.width() * std::clamp(value / m_length, 0.0, 1.0);
}

double RangeSlider::valueAt(double x) const
{
    const QRectF t = track();
    // A pointer dragged past the track counts as its nearer end.
    return std::clamp((x - t.left()) / t.width(), 0.0, 1.0) * m_length;
}

void RangeSlider::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ThemeController::current().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal opacity = isEnabled() ? 1 : 0.38;
    const QRectF t = track();
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(scheme.outlineVariant, opacity));
    painter.drawRoundedRect(t, 2, 2);
    const qreal a = xOf(m_start);
    const qreal b = xOf(m_end);
    painter.setBrush(faded(scheme.primary, opacity));
    painter.drawRect(QRectF(QPointF(a, t.top()), QPointF(b, t.bottom())));
    const QFontMetrics metrics(font());
    for (const qreal x : {a, b}) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(scheme.primary, opacity));
        painter.drawEllipse(QPointF(x, t.center().y()), kThumbRadius, kThumbRadius);
    }
    // Each time sits over its thumb; two close thumbs push their times apart.
    const QString startText = editClock(m_start);
    const QString endText = editClock(m_end);
    const qreal startWidth = metrics.horizontalAdvance(startText);
    const qreal endWidth = metrics.horizontalAdvance(endText);
    qreal startLeft = a - startWidth / 2;
    qreal endLeft = b - endWidth / 2;
    constexpr qreal kApart = 8;
    // With thumbs at 100 and 110 and both texts 30 wide, the times would overlap. They move to 71
    // and 109, which leaves 8 between them around the middle, 105.
    if (startLeft + startWidth + kApart > endLeft) {
        const qreal middle = (a + b) / 2;
        startLeft = middle - kApart / 2 - startWidth;
        endLeft = middle + kApart / 2;
    }
    // The start time is held back far enough to leave room for the end time, and the end time then
    // starts after it. That is why the start is settled first.
    startLeft = std::clamp<qreal>(startLeft, 0, width() - startWidth - kApart - endWidth);
    endLeft = std::clamp<qreal>(endLeft, startLeft + startWidth + kApart, width() - endWidth);
    const qreal baseline = t.top() - kThumbRadius - 4 - metrics.descent();
    painter.setPen(faded(scheme.onSurfaceVariant, opacity));
    painter.drawText(QPointF(startLeft, baseline), startText);
    painter.drawText(QPointF(endLeft, baseline), endText);
}

void RangeSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qreal x = event->position().x();
    // The nearer thumb; on a tie the one the press lies beyond.
    const qreal toStart = std::abs(x - xOf(m_start));
    const qreal toEnd = std::abs(x - xOf(m_end));
    // When both thumbs share a spot, a press to the left takes the start and any other press the
    // end, so they can be pulled apart again.
    m_held = toStart < toEnd || (toStart == toEnd && x < xOf(m_start)) ? 1 : 2;
    // Handling the press as a move makes the thumb go for the pointer at once, without waiting for
    // a drag.
    mouseMoveEvent(event);
}

void RangeSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_held)
        return;
    // The other end is sent along unchanged from the last setRange, so the owner receives a
    // complete range to judge.
    const double value = valueAt(event->position().x());
    if (m_held == 1)
        Q_EMIT moved(value, m_end, true);
    else
        Q_EMIT moved(m_start, value, false);
}

void RangeSlider::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_held)
        return;
    // Cleared before the signal, so a handler of released finds no thumb held.
    m_held = 0;
    Q_EMIT released();
}

} // namespace norvo::video_edit
