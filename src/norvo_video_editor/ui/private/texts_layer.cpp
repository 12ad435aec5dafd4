/*
 * Lays out, paints and moves the captions over the picture. Places are fractions of the area and
 * letter sizes a share of its shorter side, so the same code serves the widget and an image of
 * another size. boxOf() is the one measure for both painting and hit testing, which keeps taps in
 * line with what is seen. A press picks the text, moves drag it, and the release decides which
 * signal ends the gesture.
 */
#include "norvo_video_editor/ui/private/texts_layer.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

namespace norvo::video_edit {

namespace {

constexpr double kFontShare = 0.06;
constexpr double kMaxWidthShare = 0.9;
constexpr qreal kAcross = 8;
constexpr qreal kAbove = 4;
constexpr qreal kRadius = 8;
constexpr int kFlags = Qt::AlignHCenter | Qt::TextWordWrap;

QFont fontFor(const Caption& caption, QSizeF size)
{
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    // The shorter side sets the size, so turning the area keeps the letters equally large: 1000 by
    // 600 at size 1 gives 36 pixels. The floor of 1 is needed because Qt rejects a pixel size of
    // 0.
    font.setPixelSize(std::max(1, int(std::round(std::min(size.width(), size.height()) *
                                                 kFontShare * caption.choice.size))));
    return font;
}

QRectF textRect(const Caption& caption, QSizeF size)
{
    const QFontMetricsF metrics(fontFor(caption, size));
    // The padding comes off before wrapping, so wrapped lines and padding together fill up to 90%
    // of the width: 400 gives 344 for letters and 360 for the box. The huge height lets the text
    // grow downwards freely.
    const qreal room = std::max<qreal>(1, size.width() * kMaxWidthShare - 2 * kAcross);
    return metrics.boundingRect(QRectF(0, 0, room, 1e6), kFlags, caption.choice.text);
}

} // namespace

TextsLayer::TextsLayer(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TextsLayer::setTexts(const QList<Caption>& texts)
{
    m_texts = texts;
    update();
}

QRectF TextsLayer::boxOf(const Caption& caption, QSizeF size)
{
    const QRectF text = textRect(caption, size);
    const QSizeF box(text.width() + 2 * kAcross, text.height() + 2 * kAbove);
    // The stored place is the middle of the box, so (0.5, 0.25) in 400 by 200 is centred on (200,
    // 50).
    const QPointF centre(caption.at.x() * size.width(), caption.at.y() * size.height());
    return QRectF(centre - QPointF(box.width() / 2, box.height() / 2), box);
}

void TextsLayer::paintTexts(QPainter& painter, const QList<Caption>& texts, QSizeF size)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Painted in list order, so a later text covers an earlier one.
    for (const Caption& caption : texts) {
        const QRectF box = boxOf(caption, size);
        if (caption.choice.boxed) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(caption.choice.color);
            painter.drawRoundedRect(box, kRadius, kRadius);
        }
        painter.setFont(fontFor(caption, size));
        const QRectF letters = box.adjusted(kAcross, kAbove, -kAcross, -kAbove);
        // A soft shadow: the letters in faint black around their place,
        // which reads as a blur of about 3 pixels.
        QColor shadow(0, 0, 0, int(255 * 0.54 / 6));
        // Each of the six passes has an alpha of 22; where all overlap they add up to about 42%
        // black.
        painter.setPen(shadow);
        for (const QPointF& d : {QPointF(-1.5, 0), QPointF(1.5, 0), QPointF(0, -1.5), QPointF(0, 1.5),
                                 QPointF(1, 1.5), QPointF(-1, 1.5)})
            painter.drawText(letters.translated(d), kFlags, caption.choice.text);
        painter.setPen(caption.choice.ink());
        painter.drawText(letters, kFlags, caption.choice.text);
    }
    painter.restore();
}

QImage TextsLayer::render(const QList<Caption>& texts, QSizeF size, double ratio)
{
    const QSize pixels(int(std::round(size.width() * ratio)), int(std::round(size.height() * ratio)));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Scaling the painter rather than `size` keeps the layout in the units of the screen: 360 by
    // 640 at ratio 3 fills 1080 by 1920 with the same font size and wrapping width as the widget.
    painter.scale(ratio, ratio);
    paintTexts(painter, texts, size);
    painter.end();
    return image;
}

void TextsLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintTexts(painter, m_texts, size());
}

std::optional<int> TextsLayer::textAt(QPointF position) const
{
    // The top-most text wins: the last one is painted last.
    for (int i = int(m_texts.size()) - 1; i >= 0; --i) {
        if (boxOf(m_texts[i], size()).contains(position))
            return i;
    }
    return std::nullopt;
}

void TextsLayer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_locked)
        return;
    m_held = textAt(event->position());
    m_pressAt = event->position();
    m_dragged = false;
    if (m_held)
        m_heldFrom = m_texts[*m_held].at;
}

void TextsLayer::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_held || m_locked || width() <= 0 || height() <= 0)
        return;
    const QPointF d = event->position() - m_pressAt;
    // Small jitters still count as a tap. Once past the threshold the drag stays on, even when the
    // pointer comes back to its start.
    if (!m_dragged && d.manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragged = true;
    // Measured from the press, not from the last event, so a pointer that overshoots the edge and
    // returns is still in step with the text. From 0.5, 100 pixels in a width of 400 give 0.75,
    // and 300 stop at 1.0. The limit holds for the middle; the box itself may hang over the edge.
    const QPointF at(std::clamp(m_heldFrom.x() + d.x() / width(), 0.0, 1.0),
                     std::clamp(m_heldFrom.y() + d.y() / height(), 0.0, 1.0));
    m_texts[*m_held].at = at;
    update();
    Q_EMIT textMoved(*m_held, at);
}

void TextsLayer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_locked)
        return;
    // One release ends in one signal. A move that began beside the texts never sets m_dragged, so
    // it still counts as a tap on the picture.
    const std::optional<int> held = std::exchange(m_held, std::nullopt);
    if (m_dragged) {
        m_dragged = false;
        Q_EMIT dragEnded();
    } else if (held) {
        Q_EMIT textTapped(*held);
    } else {
        Q_EMIT pictureTapped();
    }
}

} // namespace norvo::video_edit
