/*
 * Paints and drives the controls laid over a video: buttons, a seek bar and a loading ring.
 * Playback state enters the bar through setState, which passes the value to the slider unless the
 * user is dragging it. The user's drag leaves through the slider's signals, one start, then moves,
 * then one end, each carrying a value from 0 to 1. Fades and the ring's turning come from
 * animations that store a number and ask for a repaint.
 */
#include "norvo_filer/ui/private/filer_video_parts.h"

#include <algorithm>
#include <cmath>

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/theme/icon_font.h"

namespace norvo::filer_video {

namespace {

QColor white(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

QColor black(double opacity)
{
    QColor c(Qt::black);
    c.setAlphaF(opacity);
    return c;
}

constexpr qreal kThumbRadius = 6;
constexpr qreal kOverlayRadius = 14;
constexpr qreal kTrackHeight = 2;

// The ring's cycle: the arc grows and shrinks while the ring turns.
constexpr int kSpinCycleMs = 1400;

QLabel* timeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Set on the label itself: the app's style sheet colours labels by theme,
    // and these stand on the video whatever the theme.
    label->setStyleSheet(QStringLiteral("color: white; font-size: 12px; background: transparent;"));
    // Digits of Roboto are of equal width already, so the times do not jitter.
    auto* shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(black(0.54));
    shadow->setBlurRadius(4);
    shadow->setOffset(0, 0);
    label->setGraphicsEffect(shadow);
    return label;
}

} // namespace

// ------------------------------------------------------------ RoundButton

RoundButton::RoundButton(QString icon, QString tooltip, int size, QWidget* parent)
    : QAbstractButton(parent), m_icon(std::move(icon)), m_size(size)
{
    setFixedSize(size, size);
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    m_fade.setDuration(kFadeMs);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_layer = value.toReal();
        update();
    });
    // The button changes its down state before it emits these signals, so fadeLayer can read
    // isDown. They also fire when a held pointer slides off the button and back on.
    connect(this, &QAbstractButton::pressed, this, &RoundButton::fadeLayer);
    connect(this, &QAbstractButton::released, this, &RoundButton::fadeLayer);
}

void RoundButton::fadeLayer()
{
    const qreal target = isDown() ? 0.12 : (m_hovered ? 0.08 : 0.0);
    const bool running = m_fade.state() == QAbstractAnimation::Running;
    // A running fade is compared by where it is heading, not by where it stands. At 0.05 on the
    // way to 0.08, another call for 0.08 returns and lets the fade finish, while a press asks for
    // 0.12 with 0.05 as the start, so the layer does not jump.
    if ((running ? m_fade.endValue().toReal() : m_layer) == target)
        return;
    NorvoMotion::run(m_fade, m_layer, target);
}

void RoundButton::setIcon(const QString& icon, const QString& tooltip)
{
    // Setting the same icon and tooltip again costs no repaint, so callers may repeat it freely.
    if (icon == m_icon && tooltip == toolTip())
        return;
    m_icon = icon;
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    update();
}

void RoundButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    fadeLayer();
    QAbstractButton::enterEvent(event);
}

void RoundButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    fadeLayer();
    QAbstractButton::leaveEvent(event);
}

void RoundButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF circle = QRectF(rect());
    painter.setBrush(black(0.45));
    painter.drawEllipse(circle);
    if (m_layer > 0) {
        painter.setBrush(white(m_layer));
        painter.drawEllipse(circle);
    }
    const int iconSize = static_cast<int>(std::lround(0.6 * m_size));
    const QPixmap glyph = IconFont::pixmap(m_icon, Qt::white, iconSize, devicePixelRatioF());
    // The pixmap's size is in device pixels, the painter's in logical ones. A glyph of 48 pixels
    // at ratio 2 is 24 wide, so in a button of 40 it starts at 8.
    const QSizeF logical = QSizeF(glyph.size()) / glyph.devicePixelRatio();
    painter.drawPixmap(QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2),
                       glyph);
}

// ------------------------------------------------------------ SeekSlider

SeekSlider::SeekSlider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Seek"));
}

// Emits no signal, so a value that follows the playback is not mistaken for a drag by the user.
void SeekSlider::setValue(double value)
{
    value = std::clamp(value, 0.0, 1.0);
    if (value == m_value)
        return;
    m_value = value;
    update();
}

double SeekSlider::valueAt(int x) const
{
    // The thumb's centre never leaves the track, which stops short of the
    // ends by the overlay's radius so the overlay is not cut off.
    const double left = kOverlayRadius;
    // At a width of 228 the span is 200, so x = 114 gives 0.5, and x = 5 clamps to 0. The floor of
    // 1 keeps the division valid when the widget is no wider than both margins together.
    const double span = std::max(1.0, width() - 2 * kOverlayRadius);
    return std::clamp((x - left) / span, 0.0, 1.0);
}

void SeekSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Set before the signals, so a listener that calls SeekBar::setState in response cannot pull
    // the thumb from under the pointer.
    m_dragging = true;
    const double v = valueAt(qRound(event->position().x()));
    m_value = v;
    update();
    Q_EMIT dragStarted(v);
    // The press already moves the thumb, so a plain click reports its place as a move too, and a
    // listener that follows moves alone does not miss it.
    Q_EMIT dragMoved(v);
}

void SeekSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const double v = valueAt(qRound(event->position().x()));
    m_value = v;
    update();
    Q_EMIT dragMoved(v);
}

void SeekSlider::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go of another button during a left drag does not end it.
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    // Cleared before dragEnded, so a listener's setState takes effect on the slider again.
    m_dragging = false;
    const double v = valueAt(qRound(event->position().x()));
    m_value = v;
    update();
    Q_EMIT dragEnded(v);
}

void SeekSlider::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void SeekSlider::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void SeekSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal left = kOverlayRadius;
    const qreal right = width() - kOverlayRadius;
    const qreal y = height() / 2.0;
    // The inverse of valueAt, with the same margins: at a width of 228, 0.5 puts the thumb at 114.
    // Changing one without the other would let the thumb drift from the pointer.
    const qreal thumbX = left + m_value * std::max<qreal>(0, right - left);

    painter.setBrush(white(0.38));
    painter.drawRoundedRect(QRectF(thumbX, y - kTrackHeight / 2, right - thumbX, kTrackHeight), 1,
                            1);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(left, y - kTrackHeight / 2, thumbX - left, kTrackHeight), 1, 1);
    if (m_dragging || m_hovered) {
        painter.setBrush(white(0.24));
        painter.drawEllipse(QPointF(thumbX, y), kOverlayRadius, kOverlayRadius);
    }
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(thumbX, y), kThumbRadius, kThumbRadius);
}

// ------------------------------------------------------------ SeekBar

SeekBar::SeekBar(QWidget* parent)
    : QWidget(parent), m_left(timeLabel(this)), m_slider(new SeekSlider(this)),
      m_right(timeLabel(this))
{
    m_left->setObjectName(QStringLiteral("seekPosition"));
    m_right->setObjectName(QStringLiteral("seekDuration"));
    m_slider->setObjectName(QStringLiteral("seekSlider"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 4);
    row->setSpacing(0);
    row->addWidget(m_left);
    row->addWidget(m_slider, 1);
    row->addWidget(m_right);
    setState(0, QStringLiteral("00:00"), QStringLiteral("00:00"));
}

void SeekBar::setState(double value, const QString& left, const QString& right)
{
    // During a drag the thumb belongs to the user; the texts below still change, so the caller can
    // show the time being dragged to.
    if (!m_slider->isDragging())
        m_slider->setValue(value);
    m_left->setText(left);
    m_right->setText(right);
}

QString SeekBar::leftText() const
{
    return m_left->text();
}

QString SeekBar::rightText() const
{
    return m_right->text();
}

void SeekBar::paintEvent(QPaintEvent*)
{
    // The shade keeps the white times and track readable over a bright picture.
    QPainter painter(this);
    // The gradient runs upwards: stop 0 is the bottom edge, the darkest, and stop 1 the top, fully
    // clear.
    QLinearGradient shade(0, height(), 0, 0);
    shade.setColorAt(0, black(0.54));
    shade.setColorAt(1, black(0));
    painter.fillRect(rect(), shade);
}

// ------------------------------------------------------------ Spinner

Spinner::Spinner(int size, qreal stroke, QColor colour, QWidget* parent)
    : QWidget(parent), m_stroke(stroke), m_colour(std::move(colour))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(size, size);
    setAccessibleName(QStringLiteral("Loading"));
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(1.0);
    m_spin.setDuration(kSpinCycleMs);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_phase = v.toReal();
        update();
    });
}

// The animation runs between show and hide, so a hidden ring causes no repaints, and each showing
// starts the cycle from its beginning.
void Spinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_spin.start();
}

void Spinner::hideEvent(QHideEvent* event)
{
    m_spin.stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_colour, m_stroke);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // A pen draws half its width to either side of the line, so the ring moves in by that half to
    // stay inside the widget.
    const qreal inset = m_stroke / 2;
    const QRectF ring = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The arc grows from 40 degrees at phase 0 over 155 at 0.25 to 270 at 0.5, and is back at 40
    // at phase 1. The start makes two whole turns in that time, so the cycle repeats without a
    // jump.
    const qreal span = 40 + 230 * (0.5 - 0.5 * std::cos(2 * M_PI * m_phase));
    const qreal start = -720 * m_phase;
    // drawArc counts sixteenths of a degree, with negative angles clockwise: at phase 0.5 it gets
    // -5760 and -4320.
    painter.drawArc(ring, static_cast<int>(start * 16), static_cast<int>(-span * 16));
}

} // namespace norvo::filer_video
