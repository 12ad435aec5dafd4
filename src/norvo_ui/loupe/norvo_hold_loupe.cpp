/*
 * Watches touch-screen fingers through event filters, without consuming anything, and magnifies
 * the app around a finger that holds still, with a hint of what the focused text field offers
 * there. A touch passes through down(), held() when the timer ends, move() and up(), and stop()
 * brings everything back to rest. m_tracked is the one finger followed and m_lens is set only
 * while the lens is open. Each position needs snapshot() before sayHint(), since the latter
 * presents the picture on the layer. Scrolling is reported to registered watchers and closes the
 * lens once it has gone far enough.
 */
#include "norvo_ui/loupe/norvo_hold_loupe.h"

#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTextEdit>
#include <QTouchEvent>
#include <QWidget>
#include <QWindow>

#include "norvo_ui/controls/norvo_shadow.h"

namespace norvo {

// ------------------------------------------------------------- registries

QSet<int>& NorvoThumbLoupe::claimed()
{
    // A finger whose id is in this set when its hold ends gets no lens.
    static QSet<int> s_claimed;
    return s_claimed;
}

std::map<int, NorvoThumbLoupe::ScrollWatcher>& NorvoThumbLoupe::watchers()
{
    static std::map<int, ScrollWatcher> s_watchers;
    return s_watchers;
}

int NorvoThumbLoupe::addScrollWatcher(ScrollWatcher watcher)
{
    static int s_next = 0;
    // Keys start at 1 and are not reused, so 0 is free to mean no watcher, and removing an old key
    // cannot hit a newer watcher.
    const int key = ++s_next;
    watchers().emplace(key, std::move(watcher));
    return key;
}

void NorvoThumbLoupe::removeScrollWatcher(int key)
{
    watchers().erase(key);
}

void NorvoThumbLoupe::tellScrollWatchers(double amount, double screenHeight)
{
    // A watcher may remove itself while being told: walk a copy.
    const auto now = watchers();
    // Because of the copy, a watcher removed by an earlier one in this round is still called, and
    // one added now waits for the next scroll.
    for (const auto& [key, watcher] : now)
        watcher(amount, screenHeight);
}

// ----------------------------------------------------------------- layout

qreal LoupeLayout::lensLeft(qreal windowWidth, qreal x)
{
    // Centred on the finger but kept inside the window. Taking a lens 100 wide in a window of 400,
    // a finger at 30 gives 0 instead of -20, and one at 390 gives 300 instead of 340. std::clamp
    // needs its lower bound not to exceed the upper, hence the width check.
    if (windowWidth >= kLensSize)
        return std::clamp(x - kLensSize / 2.0, 0.0, windowWidth - kLensSize);
    // In a window narrower than the lens the result is negative and the lens hangs over equally on
    // both sides.
    return (windowWidth - kLensSize) / 2.0;
}

qreal LoupeLayout::pillTop(qreal y)
{
    // The pill goes with the upper lens unless that lens would start above the window's top edge;
    // then it goes with the lower one.
    const qreal top = upperTop(y) < 0 ? lowerTop(y) : upperTop(y);
    return top + kLensSize - kPillHeight - kPillBottomRoom;
}

// ------------------------------------------------------------------ layer

/** @brief The lenses and the pill over the whole window; every pointer goes through it. */
class LoupeLayer : public QWidget
{
public:
    explicit LoupeLayer(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("holdLoupeLayer"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
        // The lens sits beside the finger on the same side in every language.
        setLayoutDirection(Qt::LeftToRight);
    }

    void present(std::optional<QPointF> finger, std::optional<QString> hint)
    {
        m_finger = finger;
        m_hint = std::move(hint);
        // No finger means hidden, whatever the hint says.
        setVisible(m_finger.has_value());
        if (m_finger)
            raise();
        update();
    }

    // What is under the finger, taken from the app without this layer in it.
    void setSnapshot(QPixmap picture, QPoint origin)
    {
        // Does not repaint by itself; the new picture appears with the next present().
        m_picture = std::move(picture);
        m_origin = origin;
    }

    bool isGrabbing() const { return m_grabbing; }
    void setGrabbing(bool grabbing) { m_grabbing = grabbing; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Grabbing the app also renders this child layer, so it draws nothing meanwhile; otherwise
        // the lens would show up inside its own picture.
        if (!m_finger || m_grabbing)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF f = *m_finger;
        const qreal left = LoupeLayout::lensLeft(width(), f.x());
        // A lens is drawn above and below the finger at the same horizontal position; lens() skips
        // one that lies wholly outside the window.
        lens(p, QPointF(left, LoupeLayout::upperTop(f.y())), f);
        lens(p, QPointF(left, LoupeLayout::lowerTop(f.y())), f);
        if (m_hint)
            pill(p, f);
    }

private:
    void lens(QPainter& p, QPointF topLeft, QPointF finger)
    {
        const qreal size = LoupeLayout::kLensSize;
        const QRectF box(topLeft, QSizeF(size, size));
        if (!box.intersects(rect()))
            return;
        NorvoShadow::paint(p, box, size / 2, QColor::fromRgba(0x66000000), 8, QPointF(0, 3));
        QPainterPath circle;
        circle.addEllipse(box);
        p.save();
        p.setClipPath(circle);
        // Shows wherever the picture does not reach, such as beyond the app's edge.
        p.fillPath(circle, palette().window());
        // The focal point is the finger: the spot under it sits at the lens's centre.
        p.translate(box.center());
        // The steps apply to a point from last to first: take its distance from the finger,
        // enlarge it, then move it to the lens's centre. A spot 10 right of the finger thus lands
        // 10 times the magnification right of the centre.
        p.scale(LoupeLayout::kMagnification, LoupeLayout::kMagnification);
        p.translate(-finger);
        // The picture is placed at the app position it was taken from, so it lines up with the
        // finger's coordinates.
        p.drawPixmap(m_origin, m_picture);
        // The circle is in widget coordinates, so the magnification has to go before the tint is
        // filled; the clip set earlier stays.
        p.resetTransform();
        p.fillPath(circle, QColor(0, 0, 0, 18)); // about 7 % black
        p.restore();
        p.setPen(QPen(QColor::fromRgba(LoupeLayout::kRing), 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide straddles its path, so insetting by 1 keeps the ring inside the lens.
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
    }

    void pill(QPainter& p, QPointF finger)
    {
        QFont font = this->font();
        font.setPixelSize(15);
        font.setWeight(QFont::Bold);
        font.setUnderline(false);
        p.setFont(font);
        const QFontMetricsF metrics(font);
        // Leaves 14 on each side of the text and, with the next line, 6 above and below: a text 72
        // wide gets a pill 100 wide.
        const qreal w = metrics.horizontalAdvance(*m_hint) + 28;
        const qreal h = metrics.height() + 12;
        // Horizontally the pill is centred in the window, not on the lens, so it stays put while
        // the finger moves sideways.
        const QRectF box((width() - w) / 2, LoupeLayout::pillTop(finger.y()), w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xE6202020));
        p.drawRoundedRect(box, 16, 16);
        p.setPen(Qt::white);
        p.drawText(box, Qt::AlignCenter, *m_hint);
    }

    std::optional<QPointF> m_finger;
    std::optional<QString> m_hint;
    QPixmap m_picture;
    QPoint m_origin;
    bool m_grabbing = false;
};

// ------------------------------------------------------------------ loupe

NorvoHoldLoupe::NorvoHoldLoupe(QWidget* app, int holdMs)
    : QObject(app), m_app(app), m_layer(new LoupeLayer(app)), m_holdMs(holdMs)
{
    m_layer->setGeometry(app->rect());
    m_layer->hide();
    m_hold.setSingleShot(true);
    // The hold is a promise to the finger: a coarse timer may fire 5 % early.
    m_hold.setTimerType(Qt::PreciseTimer);
    m_hold.setInterval(holdMs);
    connect(&m_hold, &QTimer::timeout, this, &NorvoHoldLoupe::held);
    m_hintAgain.setSingleShot(true);
    m_hintAgain.setTimerType(Qt::PreciseTimer);
    m_hintAgain.setInterval(kHintAgainMs);
    connect(&m_hintAgain, &QTimer::timeout, this, &NorvoHoldLoupe::sayHint);
    app->installEventFilter(this);
    // The application-wide filter is what hears touches sent to the window and the polishing of
    // other widgets, as neither is sent to the app widget.
    qApp->installEventFilter(this);
    watchScrolling(app);
}

NorvoHoldLoupe::~NorvoHoldLoupe()
{
    m_hold.stop();
    m_hintAgain.stop();
    // At exit the application object may already be gone.
    if (qApp)
        qApp->removeEventFilter(this);
}

QWidget* NorvoHoldLoupe::layer() const
{
    return m_layer;
}

bool NorvoHoldLoupe::isOurWindow(QObject* watched) const
{
    if (!m_app)
        return false;
    const QWidget* top = m_app->window();
    // Touches on popups and dialogs with windows of their own are left out. The handle is null
    // until the native window exists.
    return top && top->windowHandle() && watched == top->windowHandle();
}

bool NorvoHoldLoupe::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        // The window hears every touch first, before any widget may take it.
        if (isOurWindow(watched))
            touched(*static_cast<QTouchEvent*>(event));
        break;
    case QEvent::Resize:
        if (watched == m_app)
            m_layer->setGeometry(m_app->rect());
        break;
    // Comes before a widget is first shown; scroll bars already known are ignored by
    // watchSlider().
    case QEvent::Polish:
        // Scrollables made later are heard as well.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(watched);
            area && m_app && m_app->isAncestorOf(area))
            watchScrolling(area);
        break;
    default:
        break;
    }
    return false; // it only watches
}

void NorvoHoldLoupe::touched(const QTouchEvent& event)
{
    const QPointingDevice* device = event.pointingDevice();
    // Touchpads report touch points too, but their fingers are not on the picture.
    if (!device || device->type() != QInputDevice::DeviceType::TouchScreen)
        return;
    if (event.type() == QEvent::TouchCancel) {
        // Cancelling ends the hold or the lens without opening the menu afterwards.
        if (m_tracked)
            up(*m_tracked, true);
        return;
    }
    // The window's coordinates are the app's: the app fills the window.
    const QPoint offset = m_app ? m_app->mapTo(m_app->window(), QPoint(0, 0)) : QPoint();
    for (const QEventPoint& point : event.points()) {
        // With the app 30 below the window's top, a touch at (50, 100) becomes (50, 70).
        const QPointF at = point.position() - offset;
        switch (point.state()) {
        case QEventPoint::State::Pressed:
            down(point.id(), at);
            break;
        case QEventPoint::State::Updated:
            move(point.id(), at);
            break;
        case QEventPoint::State::Released:
            up(point.id(), false);
            break;
        default:
            break;
        }
    }
}

void NorvoHoldLoupe::down(int id, QPointF at)
{
    if (m_tracked) // a second finger while one is watched
        return;
    m_tracked = id;
    m_start = at;
    m_hold.start();
}

void NorvoHoldLoupe::held()
{
    // The finger stays tracked even when it is claimed, so no other finger can start a hold until
    // this one is lifted.
    if (!m_tracked || NorvoThumbLoupe::claimed().contains(*m_tracked))
        return;
    m_scrolled = 0;
    m_lens = m_start;
    // Forgets the previous lens's answer, so paste is not offered until the clipboard has been
    // read again.
    m_clipboardHasText = false;
    // Must change before readClipboard() records it; an answer still pending for an older lens
    // then no longer matches.
    ++m_lensPass;
    snapshot();
    sayHint();
    readClipboard();
    m_hintAgain.start();
}

void NorvoHoldLoupe::move(int id, QPointF at)
{
    if (!m_tracked || id != *m_tracked)
        return;
    if (!m_lens) {
        // While waiting, m_start follows the finger, so the distance is taken from its last
        // reported position and the lens opens where the finger is now. A longer jump ends
        // tracking, and the finger is ignored until it is pressed again.
        if (m_start && QLineF(*m_start, at).length() > kMoveTolerance) {
            stop();
            return;
        }
        m_start = at;
        return;
    }
    m_lens = at;
    snapshot();
    sayHint();
}

void NorvoHoldLoupe::up(int id, bool cancelled)
{
    if (!m_tracked || id != *m_tracked)
        return;
    // Has to be read before stop(), which clears the hint.
    const bool toolbar = m_hint.has_value() && !cancelled;
    stop();
    if (toolbar) {
        QPointer<NorvoHoldLoupe> self(this);
        QTimer::singleShot(kToolbarAfterMs, Qt::PreciseTimer, this, [self] {
            if (self)
                self->showToolbar();
        });
    }
}

void NorvoHoldLoupe::stop()
{
    m_hold.stop();
    m_hintAgain.stop();
    m_tracked.reset();
    m_start.reset();
    // Remembered before the reset, so that changed() is emitted only if a lens or hint was there,
    // not after a plain tap.
    const bool was = m_lens || m_hint;
    m_lens.reset();
    m_hint.reset();
    m_layer->present(std::nullopt, std::nullopt);
    m_layer->setSnapshot({}, {});
    if (was)
        Q_EMIT changed();
}

void NorvoHoldLoupe::watchScrolling(QWidget* root)
{
    // findChildren() returns descendants only, so the root is checked separately.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(root)) {
        watchSlider(area->verticalScrollBar());
        watchSlider(area->horizontalScrollBar());
    }
    for (QAbstractScrollArea* area : root->findChildren<QAbstractScrollArea*>()) {
        watchSlider(area->verticalScrollBar());
        watchSlider(area->horizontalScrollBar());
    }
}

void NorvoHoldLoupe::watchSlider(QAbstractSlider* slider)
{
    if (!slider || m_sliderValues.contains(slider))
        return;
    // The present value is the baseline for the first change: going from 120 to 90 reports 30, and
    // going back adds another 30.
    m_sliderValues.insert(slider, slider->value());
    connect(slider, &QAbstractSlider::valueChanged, this, [this, slider](int value) {
        const int before = m_sliderValues.value(slider, value);
        m_sliderValues.insert(slider, value);
        onScroll(std::abs(value - before));
    });
    // A later slider could get the same address; a stale entry would make it look already watched.
    connect(slider, &QObject::destroyed, this, [this, slider] { m_sliderValues.remove(slider); });
}

void NorvoHoldLoupe::onScroll(double amount)
{
    if (amount == 0 || !m_app)
        return;
    double screenHeight = m_app->window()->height();
    if (screenHeight <= 0)
        screenHeight = m_app->height();
    // Watchers hear of scrolling whether or not a lens is open.
    NorvoThumbLoupe::tellScrollWatchers(amount, screenHeight);
    if (!m_lens)
        return;
    // Distances add up over the life of the lens, in both directions. In a window 900 high, it
    // closes once they exceed 150.
    m_scrolled += amount;
    if (m_scrolled > screenHeight / 6)
        stop();
}

void NorvoHoldLoupe::readClipboard()
{
    // Asked after this turn of the event loop, as the answer of a platform
    // clipboard comes; a lens gone or replaced meanwhile drops it.
    QPointer<NorvoHoldLoupe> self(this);
    const int pass = m_lensPass;
    QTimer::singleShot(0, this, [self, pass] {
        if (!self || pass != self->m_lensPass || !self->m_lens)
            return;
        // The clipboard may offer no data object, which counts as no text.
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        self->m_clipboardHasText = data && data->hasText();
        self->sayHint();
    });
}

QWidget* NorvoHoldLoupe::focusedField() const
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !focus->isVisible())
        return nullptr;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) ||
        qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    return nullptr;
}

std::optional<QString> NorvoHoldLoupe::hintFor(bool hasSelection, bool canPaste, bool hasCursor)
{
    // A selection in a read-only field gives copy alone, since the caller passes canPaste as false
    // there. Without a selection, only paste is possible, and it needs a cursor to paste at.
    if (hasSelection)
        return canPaste ? kCopyPaste : kCopy;
    if (canPaste && hasCursor)
        return kPaste;
    return std::nullopt;
}

void NorvoHoldLoupe::sayHint()
{
    // Worked out anew on each call, so sliding off the field clears the hint and sliding back
    // restores it.
    std::optional<QString> hint;
    QWidget* field = m_lens && m_app ? focusedField() : nullptr;
    if (field) {
        // Mapped into the app's coordinates, which m_lens uses as well.
        const QRect onScreen(field->mapTo(m_app, QPoint(0, 0)), field->size());
        if (onScreen.contains(m_lens->toPoint())) {
            bool selection = false;
            bool readOnly = false;
            bool cursor = true;
            if (auto* line = qobject_cast<QLineEdit*>(field)) {
                selection = line->hasSelectedText();
                readOnly = line->isReadOnly();
                cursor = line->cursorPosition() >= 0;
            } else if (auto* text = qobject_cast<QTextEdit*>(field)) {
                selection = text->textCursor().hasSelection();
                readOnly = text->isReadOnly();
                cursor = !text->textCursor().isNull();
            } else if (auto* plain = qobject_cast<QPlainTextEdit*>(field)) {
                selection = plain->textCursor().hasSelection();
                readOnly = plain->isReadOnly();
                cursor = !plain->textCursor().isNull();
            }
            hint = hintFor(selection, !readOnly && m_clipboardHasText, cursor);
        }
    }
    m_hint = hint;
    m_layer->present(m_lens, m_hint);
    Q_EMIT changed();
}

void NorvoHoldLoupe::showToolbar()
{
    // Looked up again because the focus may have changed during the delay since the finger was
    // lifted.
    QWidget* field = focusedField();
    if (!field)
        return;
    const QPoint local = field->rect().center();
    // The field's own copy and paste menu, opened without a nested event
    // loop; a field that makes its own menu is asked as a keyboard would.
    if (field->contextMenuPolicy() == Qt::DefaultContextMenu) {
        QMenu* menu = nullptr;
        if (auto* line = qobject_cast<QLineEdit*>(field))
            menu = line->createStandardContextMenu();
        else if (auto* text = qobject_cast<QTextEdit*>(field))
            menu = text->createStandardContextMenu();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
            menu = plain->createStandardContextMenu();
        if (menu) {
            menu->setObjectName(QStringLiteral("holdLoupeToolbar"));
            // popup() returns at once, so nobody here is left to delete the menu when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(field->mapToGlobal(local));
            return;
        }
    }
    // Reached for other menu policies or when no menu was made. sendEvent() delivers before it
    // returns, so an event on the stack is enough.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, local, field->mapToGlobal(local));
    QCoreApplication::sendEvent(field, &event);
}

void NorvoHoldLoupe::snapshot()
{
    if (!m_lens || !m_app)
        return;
    // What the lens can show: a lens's width of the app around the finger, shrunk by the
    // magnification.
    const int reach = int(std::ceil(LoupeLayout::kLensSize / LoupeLayout::kMagnification / 2)) + 2;
    // For a lens of 100 and a magnification of 2, the reach is 25 plus 2 spare pixels, a square of
    // 54. Near an edge it is cut to the app's area.
    const QRect around =
        QRect(m_lens->toPoint() - QPoint(reach, reach), QSize(2 * reach, 2 * reach))
            .intersected(m_app->rect());
    m_layer->setGrabbing(true);
    // With the finger outside the app nothing may be left to grab, and the lens then shows plain
    // background.
    QPixmap picture = around.isEmpty() ? QPixmap() : m_app->grab(around);
    m_layer->setGrabbing(false);
    // The corner after cutting is handed over, so a picture trimmed at the left or top edge still
    // lines up with the finger.
    m_layer->setSnapshot(std::move(picture), around.topLeft());
}

} // namespace norvo
