/*
 * Shows one photo or video in a rounded face and turns pointer input into taps, holds and drags.
 * Presses arrive either on the card itself or, through the event filter, on a video's buttons;
 * both feed pointerDown(), pointerMoved() and pointerUp(), which share one set of flags. A drag is
 * reported as signals and does not move the card by itself: the card moves when setDrag() is
 * called. That call swaps the live face for a snapshot, which a layer over the host widget draws
 * shifted and turned, until a zero drag brings the face back.
 */
#include "norvo_filer/ui/private/filer_card.h"

#include <cmath>
#include <numbers>

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointingDevice>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/filer_video.h"
#include "norvo_filer/ui/private/corner_caps.h"
#include "norvo_filer/ui/private/filer_full_image.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/time_format.h"

namespace norvo {

namespace {

// A press that moves less than this is a tap (or a long press); touch
// needs more room than a mouse, as a finger is never quite still.
constexpr qreal kMouseSlop = 4;
constexpr qreal kTouchSlop = 18;
// Transparent room around the snapshot, so the turned card's edges blend
// smoothly instead of stopping at a pixel boundary.
constexpr int kSnapshotPad = 2;

// Room left and right of the caption's text; the next value is the room above and below it.
constexpr int kCaptionSide = 12;
constexpr int kCaptionEnds = 8;
constexpr qreal kCaptionShade = 0.54;

// Measures of the hint's pill, also used for placing its icon and text.
constexpr int kPillSide = 24;
constexpr int kPillEnds = 12;
constexpr int kPillIcon = 24;
constexpr int kPillGap = 8;

/** @brief The card's bottom line: white text on a dark band. */
class CaptionLabel : public QLabel
{
public:
    explicit CaptionLabel(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("filerCaption"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // The height comes from the theme's line height, not from the text: a line of 20 gives 20 + 2
    // * 8 = 36. placeFace() relies on this for the band, which therefore stays put when the
    // caption changes.
    QSize sizeHint() const override
    {
        const TextStyle style = ThemeController::current().text.bodyMedium;
        return {QLabel::sizeHint().width(), style.lineHeight + 2 * kCaptionEnds};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor band(Qt::black);
        band.setAlphaF(kCaptionShade);
        painter.fillRect(rect(), band);
        const TextStyle style = ThemeController::current().text.bodyMedium;
        const QFont font = style.font();
        painter.setFont(font);
        painter.setPen(Qt::white);
        const QRect area =
            rect().adjusted(kCaptionSide, kCaptionEnds, -kCaptionSide, -kCaptionEnds);
        painter.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
                         QFontMetrics(font).elidedText(text(), Qt::ElideRight, area.width()));
    }
};

QPixmap pillIcon(const QString& icon, const QColor& ink, qreal ratio)
{
    return IconFont::pixmap(icon, ink, kPillIcon, ratio);
}

} // namespace

/** @brief The rounded corners of the card at rest. */
class FilerCard::Caps : public CornerCaps
{
public:
    explicit Caps(QWidget* parent) : CornerCaps(kRadius, parent) {}
};

/** @brief Lies over the whole page body while the card is dragged and draws the card there. */
class FilerCard::Layer : public QWidget
{
public:
    // A child of the host and not of the card, because a child widget cannot paint outside its
    // parent and a dragged card leaves its own bounds. Mouse events pass through, so the layer
    // does not come between the pointer and the card.
    Layer(FilerCard* card, QWidget* host) : QWidget(host), m_card(card)
    {
        setObjectName(QStringLiteral("filerDragLayer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // No snapshot means the card is at rest and the real face is showing.
        if (m_card->m_snapshot.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        // From here on the coordinates are those of the upright face, with its top left corner at
        // 0, 0; the border and the pill turn along with the picture.
        painter.setTransform(m_card->cardTransform());
        const QSizeF size = m_card->face().size();
        // Shifted back by the padding, so the face inside the snapshot starts at 0, 0.
        painter.drawPixmap(QPointF(-kSnapshotPad, -kSnapshotPad), m_card->m_snapshot);
        if (!m_card->m_hint)
            return;
        const SwipeHint& hint = *m_card->m_hint;

        // The border lies inside the card's edge, as a border of the card would.
        const qreal half = kBorder / 2;
        // A stroke is centred on its path. For a border of 4 the path runs 2 inside the edge and
        // the stroke covers 0 to 4, with the radius reduced to match.
        QPainterPath edge;
        edge.addRoundedRect(QRectF(QPointF(half, half), size - QSizeF(kBorder, kBorder)),
                            kRadius - half, kRadius - half);
        painter.strokePath(edge, QPen(hint.colour, kBorder));

        const TextStyle style = ThemeController::current().text.titleMedium;
        const QFont font = style.font();
        const QFontMetricsF metrics(font);
        const qreal textWidth = metrics.horizontalAdvance(hint.label);
        const qreal inner = std::max<qreal>(kPillIcon, style.lineHeight);
        // A text 60 wide gives 24 + 24 + 8 + 60 + 24 = 140; with a line height of up to 24 the
        // pill is 12 + 24 + 12 = 48 high.
        const QSizeF pill(kPillSide + kPillIcon + kPillGap + textWidth + kPillSide,
                          kPillEnds + inner + kPillEnds);
        const QRectF box(
            QPointF((size.width() - pill.width()) / 2, (size.height() - pill.height()) / 2), pill);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hint.colour);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        const qreal middle = box.center().y();
        painter.drawPixmap(QPointF(box.left() + kPillSide, middle - kPillIcon / 2.0),
                           pillIcon(hint.icon, hint.ink, devicePixelRatioF()));
        painter.setFont(font);
        painter.setPen(hint.ink);
        // One unit wider than measured, to leave room for rounding at the end of the text.
        painter.drawText(QRectF(box.left() + kPillSide + kPillIcon + kPillGap, box.top(),
                                textWidth + 1, box.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, hint.label);
    }

private:
    FilerCard* m_card;
};

// The layer host has to be an ancestor of the card, because cardTransform() maps the card's
// position to it with mapTo().
FilerCard::FilerCard(MediaLibrary& library, QWidget* layerHost, QWidget* parent)
    : QWidget(parent), m_library(library), m_face(new QWidget(this)),
      m_caption(new CaptionLabel(m_face)), m_caps(new Caps(m_face)),
      m_layer(new Layer(this, layerHost))
{
    setObjectName(QStringLiteral("filerCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_face->setObjectName(QStringLiteral("filerCardFace"));
    // One press gives at most one hold: the timer is started by pointerDown() and stopped by a
    // drag or the release.
    m_hold.setSingleShot(true);
    m_hold.setInterval(kHoldMs);
    connect(&m_hold, &QTimer::timeout, this, &FilerCard::holdExpired);
}

FilerCard::~FilerCard()
{
    // The layer belongs to the page body, which may outlive the card.
    delete m_layer.data();
}

// The screenshot test comes first, so it wins over the item's kind. The time is made local before
// the date is taken from it, as a picture taken near midnight could otherwise show the
// neighbouring day.
QString FilerCard::captionOf(const LibraryItem& item)
{
    const QString kind = PhotoFiler::isScreenshot(item)   ? tr("Screenshot")
                         : item.kind == CameraKind::video ? tr("Video")
                                                          : tr("Photo");
    const QDateTime taken = item.taken.toLocalTime();
    return kind + QStringLiteral(" · ") +
           QLocale().toString(taken.date(), QStringLiteral("MMM d, yyyy")) + QStringLiteral(", ") +
           formatTimeOfDay(taken.time());
}

void FilerCard::setItem(const LibraryItem& item)
{
    const bool video = item.kind == CameraKind::video;
    auto* picture = qobject_cast<FilerFullImage*>(m_content.data());
    auto* player = qobject_cast<FilerVideo*>(m_content.data());
    // A picture view is reused for any other picture, a player only for the item with the same id.
    // A change between picture and video, another video, or the first item leads to new content.
    const bool keep = video ? player && player->item().id == item.id : picture != nullptr;
    if (keep) {
        if (picture)
            picture->setItem(item);
    } else {
        if (m_content) {
            // deleteLater() leaves the old content in place until the event loop gets to it, so it
            // is hidden at once.
            m_content->hide();
            m_content->deleteLater();
        }
        // A video's player belongs to its item: the next video starts afresh.
        if (video)
            m_content = new FilerVideo(item, m_library, new FilerFullImage(item, m_library),
                                       FilerVideo::Fit::cover, m_face);
        else
            m_content = new FilerFullImage(item, m_library, m_face);
        m_content->setGeometry(m_face->rect());
        m_content->show();
        // New children start on top; the content has to lie beneath the caption and the corners.
        m_content->lower();
        // Found by its object name; null for content without a seek bar. Its events are watched
        // because the caption's place depends on it.
        m_seekBar = m_content->findChild<QWidget*>(QStringLiteral("videoSeekBar"));
        if (m_seekBar)
            m_seekBar->installEventFilter(this);
        // Buttons outside the seek bar are filtered so that a drag or a hold can begin on them.
        // Those inside it keep their events to themselves.
        for (QAbstractButton* button : m_content->findChildren<QAbstractButton*>())
            if (!m_seekBar || !m_seekBar->isAncestorOf(button))
                button->installEventFilter(this);
        placeFace();
    }
    m_item = item;
    m_caption->setText(captionOf(item));
    // The order counts: the corners go up last, so they also round off the caption's dark band.
    m_caption->raise();
    m_caps->raise();
}

// Passes the item on when a picture is showing; with a video or no content the call does nothing.
void FilerCard::prefetch(const LibraryItem& item)
{
    if (auto* picture = qobject_cast<FilerFullImage*>(m_content.data()))
        picture->prefetch(item);
}

// The card's area without its margin, in the card's own coordinates. Presses, the layout and the
// drag drawing all start from it.
QRect FilerCard::face() const
{
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

// Lays the content, the caption and the corners out in the face's coordinates. In a face 500 high
// with a caption of 36, the caption covers 464 to 500; with a visible seek bar at 460 it covers
// 424 to 460.
void FilerCard::placeFace()
{
    const QRect area = face();
    m_face->setGeometry(area);
    const QRect inside(QPoint(0, 0), area.size());
    if (m_content)
        m_content->setGeometry(inside);
    // A playing video keeps its seek bar along the bottom: the line sits on
    // top of it rather than hiding it.
    int bottom = inside.height();
    // Asks whether the bar would show if the content did. This stays true while the face is hidden
    // during a drag, so the caption does not move then.
    if (m_seekBar && m_seekBar->isVisibleTo(m_content))
        bottom = std::min(bottom, m_seekBar->y());
    const int band = m_caption->sizeHint().height();
    m_caption->setGeometry(0, bottom - band, inside.width(), band);
    m_caps->setGeometry(inside);
}

bool FilerCard::eventFilter(QObject* watched, QEvent* event)
{
    // The ancestor test leaves out buttons of replaced content that is still waiting to be
    // deleted.
    if (auto* button = qobject_cast<QAbstractButton*>(watched);
        button && m_content && m_content->isAncestorOf(button))
        return buttonEvent(button, event);
    if (watched == m_seekBar) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            // The bar has appeared, gone or moved, and the caption follows it. The event still
            // goes on to the bar.
            placeFace();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilerCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFace();
}

// The steps apply to a point from the last to the first: the face's centre goes to the origin, is
// turned there, and is then moved to its place on the host. For a card at 0, 50 whose face is 300
// by 400 with a margin of 10, the centre is at 160, 260; a drag of 30, 0 puts it at 190, 260.
QTransform FilerCard::cardTransform() const
{
    const QRectF area = face();
    const QPointF centre =
        QPointF(mapTo(m_layer->parentWidget(), QPoint(0, 0))) + area.center() + m_drag;
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotateRadians(FilerSwipe::turnOf(m_drag));
    transform.translate(-area.width() / 2, -area.height() / 2);
    return transform;
}

// The upright box around the turned snapshot, with 2 extra pixels on each side for its smoothed
// edges.
QRect FilerCard::coveredOnLayer() const
{
    const QRectF local(QPointF(-kSnapshotPad, -kSnapshotPad),
                       QSizeF(face().size()) + QSizeF(2 * kSnapshotPad, 2 * kSnapshotPad));
    return cardTransform().mapRect(local).toAlignedRect().adjusted(-2, -2, 2, 2);
}

// The snapshot doubles as the state: it is null exactly while the card is at rest. The first drag
// that is not zero lifts the card, later ones move it, and a zero drag puts it back and drops the
// hint, whatever hint was passed.
void FilerCard::setDrag(QPointF drag, std::optional<SwipeHint> hint)
{
    if (!m_layer)
        return;
    const bool lifted = !m_snapshot.isNull();
    if (drag.isNull()) {
        m_drag = {};
        m_hint.reset();
        if (lifted) {
            m_layer->hide();
            m_snapshot = {};
            m_face->show();
        }
        return;
    }
    if (!lifted) {
        // The face as it is now, cut to the card's rounded shape once, so every
        // move after this only draws one picture.
        const QImage grabbed = m_face->grab().toImage();
        const qreal ratio = grabbed.devicePixelRatio();
        const QSizeF logical = QSizeF(m_face->size());
        // Sized in device pixels: a face of 300 by 400 at a ratio of 2 becomes (304 by 404) * 2 =
        // 608 by 808.
        QImage cut((QSizeF(logical + QSizeF(2 * kSnapshotPad, 2 * kSnapshotPad)) * ratio).toSize(),
                   QImage::Format_ARGB32_Premultiplied);
        cut.fill(Qt::transparent);
        QImage texture = grabbed;
        // Makes the brush count in device pixels like the image it fills. The path and the brush's
        // offset are scaled by hand for the same reason, so at a ratio of 2 the padding of 2
        // becomes 4.
        texture.setDevicePixelRatio(1);
        {
            QPainter painter(&cut);
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(QPointF(kSnapshotPad, kSnapshotPad), logical), kRadius,
                                 kRadius);
            QBrush brush(texture);
            brush.setTransform(
                QTransform::fromTranslate(kSnapshotPad * ratio, kSnapshotPad * ratio));
            painter.setPen(Qt::NoPen);
            // Filling a path with the picture smooths the round edge.
            painter.fillPath(QTransform::fromScale(ratio, ratio).map(shape), brush);
        }
        m_snapshot = QPixmap::fromImage(std::move(cut));
        // Set after the drawing, so the layer paints the snapshot at its logical size.
        m_snapshot.setDevicePixelRatio(ratio);
        // The first repaint area below is then that of the card at rest.
        m_drag = {};
        // Fitted to the host at each lift, as the host may have changed size since the last one.
        m_layer->setGeometry(m_layer->parentWidget()->rect());
        m_layer->raise();
        m_layer->show();
        m_face->hide();
    }
    // Has to be measured before m_drag changes. The repaint covers the old and the new place, so
    // no trace of the card stays behind.
    const QRect before = coveredOnLayer();
    m_drag = drag;
    m_hint = std::move(hint);
    m_layer->update(before | coveredOnLayer());
}

bool FilerCard::isTouch(const QMouseEvent* event)
{
    return event->pointingDevice() &&
           event->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen;
}

// Starts a new gesture. Positions are in the card's coordinates here and in pointerMoved(), so
// presses on a button are mapped before they get here.
void FilerCard::pointerDown(QPointF at, bool touch)
{
    m_pressed = true;
    m_dragging = false;
    m_heldFired = false;
    m_touch = touch;
    m_pressAt = m_lastAt = at;
    m_hold.start();
}

// Returns true when the move belongs to a drag. A touch pressed at 100, 100 and moved to 110, 100
// stays under 18 and is ignored; at 120, 100 the drag begins and reports the full 20, 0. Once a
// hold has fired, the rest of the gesture is ignored.
bool FilerCard::pointerMoved(QPointF at)
{
    if (!m_pressed || m_heldFired)
        return false;
    if (!m_dragging) {
        if (QLineF(m_pressAt, at).length() < (m_touch ? kTouchSlop : kMouseSlop))
            return false;
        m_dragging = true;
        m_hold.stop();
        // The movement before the drag was recognised counts too, so the card
        // stays under the pointer.
        m_lastAt = m_pressAt;
    }
    const QPointF delta = at - m_lastAt;
    m_lastAt = at;
    Q_EMIT dragged(delta);
    return true;
}

// Names what the gesture was and clears the flags before released() is emitted, so a slot finds
// the card ready for a new press. A tap is returned but not signalled, since a tap on a button
// belongs to the button.
FilerCard::Ended FilerCard::pointerUp()
{
    m_hold.stop();
    const Ended ended = !m_pressed    ? Ended::nothing
                        : m_dragging  ? Ended::drag
                        : m_heldFired ? Ended::hold
                                      : Ended::tap;
    m_pressed = m_dragging = m_heldFired = false;
    if (ended == Ended::drag)
        Q_EMIT released();
    return ended;
}

void FilerCard::mousePressEvent(QMouseEvent* event)
{
    // Presses in the margin, with another mouse button or without an item are ignored and so
    // passed on to the parent widget.
    if (event->button() != Qt::LeftButton || !m_item ||
        !face().contains(event->position().toPoint())) {
        event->ignore();
        return;
    }
    pointerDown(event->position(), isTouch(event));
    event->accept();
}

void FilerCard::mouseMoveEvent(QMouseEvent* event)
{
    pointerMoved(event->position());
}

void FilerCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (pointerUp() == Ended::tap)
        Q_EMIT tapped();
}

// Returning true keeps the event from the button, false lets it through.
bool FilerCard::buttonEvent(QAbstractButton* button, QEvent* event)
{
    // The inline video's round buttons take taps, but a drag that starts on
    // one still moves the card, and a long press still opens the menu.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton && m_item) {
            m_pressedButton = button;
            pointerDown(button->mapTo(this, press->position()), isTouch(press));
        }
        // The button gets the press as well, so it can show itself pressed and complete a plain
        // tap.
        return false;
    }
    case QEvent::MouseMove: {
        if (m_pressedButton != button)
            return false;
        // Small moves still reach the button. After a hold they are kept from it, so that it does
        // not go down again.
        if (!pointerMoved(button->mapTo(this, static_cast<QMouseEvent*>(event)->position())))
            return m_heldFired;
        // The button will see neither this move nor the release, so it is raised by hand.
        button->setDown(false);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_pressedButton != button ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        m_pressedButton = nullptr;
        // A plain tap is the button's own; after a drag or a long press it must not click.
        return pointerUp() != Ended::tap;
    }
    default:
        return false;
    }
}

// The flag is set before held() is emitted, so the release that follows counts as a hold and not
// as a tap.
void FilerCard::holdExpired()
{
    if (!m_pressed || m_dragging)
        return;
    m_heldFired = true;
    if (m_pressedButton)
        m_pressedButton->setDown(false);
    Q_EMIT held();
}

} // namespace norvo
