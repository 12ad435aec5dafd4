/*
 * Gathers a page's hints, pushes a route whose widget covers the top-level page stack, and waits
 * there until that route closes. The widget paints the dimming, outlines, pointers and shadows
 * itself, while bubbles, badges, leftover box and pill are child widgets. relayout() computes
 * m_layout from the hints and the current size and rebuilds those children; painting and choosing
 * then read the same m_layout and m_bubbles, so both depend on it having run. Showing and
 * dismissing share fade(), and the route is closed only once the fade-out has ended, or at once
 * with reduced motion.
 */
#include "norvo_ui/hints/hints_overlay.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include "norvo_ui/bars/hints_launcher.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/text_size.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/hints/hint_badge.h"
#include "norvo_ui/hints/hint_bubble.h"
#include "norvo_ui/hints/hint_text.h"
#include "norvo_ui/hints/hints_close_pill.h"
#include "norvo_ui/hints/hints_finder.h"
#include "norvo_ui/hints/hints_leftover_box.h"
#include "norvo_ui/hints/hints_look.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"

namespace norvo {

namespace {

constexpr qreal kOutlineGrow = 2;
constexpr qreal kOutlineRadius = 8;
constexpr qreal kOutlineWidth = 1.5;
constexpr qreal kPointerWidth = 2;
constexpr qreal kWedgeHalfBase = 6;
constexpr qreal kWedgeLength = 7;
constexpr int kPillBottom = 16;

// Gives the layout its text measurements as callbacks that use the same font builders as the child
// widgets, so the space reserved for a text matches the font it is later drawn in.
HintsLayout::Measure fontMeasure()
{
    HintsLayout::Measure measure;
    measure.bubble = [](const QString& message, qreal px, qreal maxWidth) {
        return HintText::bubbleSize(message, HintsLook::bubbleFont(px), maxWidth);
    };
    measure.listLine = [](qreal px) { return HintText::listLineHeight(HintsLook::listFont(px)); };
    return measure;
}

// A wedge whose base sits on the bubble's edge, then a line on to the target
// when the gap is longer than the wedge.
void paintPointer(QPainter& painter, QPointF start, QPointF end, const QColor& colour)
{
    const QPointF delta = end - start;
    const qreal along = std::hypot(delta.x(), delta.y());
    // Start and end coincide, so there is no direction, and the division below would be by zero.
    if (along <= 0)
        return;
    const QPointF dir = delta / along;
    const QPointF across(-dir.y(), dir.x());
    // The wedge never reaches past the target: a gap of 20 gives a wedge of 7 and a line over the
    // remaining 13, a gap of 5 gives a wedge of 5 and no line.
    const QPointF tip = start + dir * std::min(along, kWedgeLength);
    QPainterPath wedge;
    wedge.moveTo(start + across * kWedgeHalfBase);
    wedge.lineTo(start - across * kWedgeHalfBase);
    wedge.lineTo(tip);
    wedge.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPath(wedge);
    if (along > kWedgeLength + 1) {
        painter.setPen(QPen(colour, kPointerWidth, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(tip, end);
    }
}

// Nothing awaits this task, so exceptions are caught and logged here instead of being lost. The
// guarded pointer turns null if the widget has been destroyed, and show() accepts null.
QCoro::Task<void> openLogged(QPointer<QWidget> context)
{
    try {
        QCoro::Task<void> shown = HintsOverlay::show(context);
        co_await std::move(shown);
    } catch (const std::exception& error) {
        debugLog(QStringLiteral("hints"), QString::fromUtf8(error.what()));
    } catch (...) {
        debugLog(QStringLiteral("hints"), QStringLiteral("unknown error while showing hints"));
    }
}

} // namespace

HintsOverlay::HintsOverlay(std::vector<Hint> hints, bool reducedMotion, QWidget* parent)
    : QWidget(parent), m_hints(std::move(hints)), m_reducedMotion(reducedMotion)
{
    setAccessibleName(QString::fromLatin1(kBarrierLabel));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    m_pill = new HintsClosePill(this);
    connect(m_pill, &HintsClosePill::clicked, this, &HintsOverlay::dismiss);
    // A theme change only schedules repaints; positions and sizes stay as the last relayout() left
    // them.
    if (auto* controller = ThemeController::active()) {
        connect(controller, &ThemeController::changed, this, [this] {
            update();
            for (QWidget* child : findChildren<QWidget*>())
                child->update();
        });
    }
}

HintsOverlay::~HintsOverlay() = default;

bool HintsOverlay::reducedMotion()
{
    // An empty variable counts as unset, but any other value switches motion off, even 0.
    if (!qEnvironmentVariableIsEmpty("NORVO_REDUCED_MOTION") || !ModalOverlay::animationsEnabled())
        return true;
    // Only the Windows platform passes the desktop's animation setting on as
    // UI effects; the Linux platform themes report every effect off
    // whatever the desktop says, which would silence the fade for everyone.
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        return !QApplication::isEffectEnabled(Qt::UI_AnimateMenu);
    return false;
}

int HintsOverlay::transitionMs()
{
    return reducedMotion() ? 0 : kFadeMs;
}

QCoro::Task<void> HintsOverlay::show(QWidget* context)
{
    if (!context || !context->isVisible())
        co_return;
    std::vector<Hint> hints = HintsFinder::find(context);
    if (hints.empty()) {
        NotificationBar::show(context, QString::fromLatin1(kNothingToShow));
        co_return;
    }
    Navigator* navigator = topLevelNavigatorOf(context);
    if (!navigator) {
        debugLog(QStringLiteral("hints"), QStringLiteral("no page stack to show hints over"));
        co_return;
    }
    // The hint rectangles arrive in window coordinates and the overlay starts at the navigator's
    // corner. With the navigator at (0, 40), a hint at y 100 moves to y 60.
    const QPoint origin = navigator->mapTo(navigator->window(), QPoint(0, 0));
    for (Hint& hint : hints)
        hint.rect.translate(-origin);
    const bool reduced = reducedMotion();
    // The builder holds its own copies of the hints and the motion setting, so it does not depend
    // on this function's locals.
    auto route = std::make_unique<Route>(Route::Kind::hintsOverlay, [hints, reduced]() -> QWidget* {
        return new HintsOverlay(hints, reduced);
    });
    // Suspends until the route is closed; the value it closes with is not used.
    QCoro::Task<QVariant> shown = navigator->pushAndWait(std::move(route));
    co_await std::move(shown);
}

void HintsOverlay::install()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    HintsLauncher::setHandler([](QWidget* context) { openLogged(context); });
}

void HintsOverlay::relayout()
{
    HintsLayout::Input input;
    input.size = size();
    const qreal textScale = TextSize::scaleOf(this);
    input.bubbleFontPx = HintsLook::kBaseBubblePx * textScale;
    input.listFontPx = HintsLook::kBaseListPx * textScale;
    m_layout = HintsLayout::layoutAll(m_hints, input, fontMeasure());

    // Everything but the pill is deleted and built anew. choose() runs inside a bubble's own
    // signal, so it must not call this function, which would delete the sender.
    for (HintBubble* bubble : m_bubbles)
        delete bubble;
    for (HintBadge* badge : m_badges)
        delete badge;
    delete m_box;
    // One slot per hint, so that a hint's index is also its bubble's index; hints without a bubble
    // keep a null slot, which every user of the list has to check.
    m_bubbles.assign(m_hints.size(), nullptr);
    m_badges.clear();
    m_box = nullptr;

    // Uses the font size held in the layout result, not the one passed in, because the bubble
    // rectangles belong to that result.
    const QFont bubbleFont = HintsLook::bubbleFont(m_layout.bubbleFontPx);
    for (size_t i = 0; i < m_hints.size(); ++i) {
        const auto& placed = m_layout.placed[i];
        if (!placed.bubble)
            continue;
        auto* bubble = new HintBubble(m_hints[i].message, bubbleFont, this);
        bubble->setGeometry(placed.bubble->toRect());
        const int index = static_cast<int>(i);
        connect(bubble, &HintBubble::pressed, this, [this, index] { choose(index); });
        bubble->show();
        m_bubbles[i] = bubble;
    }

    const std::vector<int> leftovers = m_layout.leftovers();
    for (size_t n = 0; n < leftovers.size(); ++n) {
        // Badges are numbered by their place among the leftovers, not by hint index: leftovers 2
        // and 5 get badges 1 and 2.
        auto* badge = new HintBadge(static_cast<int>(n) + 1, this);
        badge->setGeometry(
            HintsLayout::badgeRect(m_layout.placed[leftovers[n]].target, size()).toRect());
        badge->show();
        m_badges.push_back(badge);
    }
    if (m_layout.box) {
        const QFont listFont = HintsLook::listFont(m_layout.listFontPx);
        m_box = new HintsLeftoverBox(HintsLayout::boxLines(m_hints, m_layout), listFont,
                                     HintText::listLineHeight(listFont), this);
        m_box->setGeometry(m_layout.box->toRect());
        m_box->show();
    }

    // Centred, with 16 pixels below it: in an overlay 600 high, a pill 40 high starts at y 544.
    const QSize pill = m_pill->sizeHint();
    m_pill->setGeometry((width() - pill.width()) / 2, height() - kPillBottom - pill.height(),
                        pill.width(), pill.height());
    // The choice outlives a rebuild, but the new bubble has to be marked again. At the new size
    // the chosen hint may have no bubble at all.
    if (m_chosen && m_bubbles[*m_chosen])
        m_bubbles[*m_chosen]->setChosen(true);
    // The fresh children were stacked above the older pill, so the order has to be restored.
    restack();
    update();
}

void HintsOverlay::restack()
{
    // Bottom to top: the bubbles with the chosen one last, the badges, the
    // box, the pill.
    if (m_chosen && m_bubbles[*m_chosen])
        m_bubbles[*m_chosen]->raise();
    for (HintBadge* badge : m_badges)
        badge->raise();
    if (m_box)
        m_box->raise();
    m_pill->raise();
}

// Moves the mark from the previous bubble to this one; choosing the same bubble twice clears and
// sets it again, which leaves it chosen.
void HintsOverlay::choose(int index)
{
    if (m_chosen && m_bubbles[*m_chosen])
        m_bubbles[*m_chosen]->setChosen(false);
    m_chosen = index;
    if (HintBubble* bubble = m_bubbles[index])
        bubble->setChosen(true);
    restack();
    update();
}

void HintsOverlay::paintEvent(QPaintEvent* /*event*/)
{
    const HintsLook look = HintsLook::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), look.dim);

    for (const auto& placed : m_layout.placed) {
        // Pen and brush are set for each hint because paintPointer() leaves its own behind.
        painter.setPen(QPen(look.outline, kOutlineWidth));
        painter.setBrush(Qt::NoBrush);
        const QRectF outline =
            placed.target.adjusted(-kOutlineGrow, -kOutlineGrow, kOutlineGrow, kOutlineGrow);
        painter.drawRoundedRect(outline, kOutlineRadius, kOutlineRadius);
        // Leftovers get the outline but no pointer, as they have no bubble to point from.
        if (placed.bubble) {
            const auto [start, end] = HintsLayout::pointer(placed);
            paintPointer(painter, start, end, look.bubble);
        }
    }
    // Shadows go under every bubble; the bubbles paint themselves on top.
    for (const HintBubble* bubble : m_bubbles) {
        if (bubble)
            HintsLook::paintShadow(painter, QRectF(bubble->geometry()), HintsLook::kRadius);
    }
    if (m_box)
        HintsLook::paintShadow(painter, QRectF(m_box->geometry()), HintsLook::kRadius);
}

void HintsOverlay::mousePressEvent(QMouseEvent* event)
{
    // Bubbles take their own presses; everything else that reaches here is
    // "anywhere": the dimmed page, the box, the badges, the pill.
    event->accept();
    dismiss();
}

void HintsOverlay::keyPressEvent(QKeyEvent* event)
{
    // Key_Back is how Qt reports Android's back button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HintsOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void HintsOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown again, for instance when its window is restored; focus and fade-in
    // belong to the first time only.
    if (m_shown)
        return;
    m_shown = true;
    relayout();
    // Keys go to the overlay, not the page under it, so Escape closes it.
    setFocus(Qt::PopupFocusReason);
    if (!m_reducedMotion)
        fade(0.0, 1.0, {});
}

void HintsOverlay::dismiss()
{
    // Further taps during the fade-out must not restart it or close the route twice.
    if (m_closing)
        return;
    m_closing = true;
    const QPointer<HintsOverlay> self(this);
    const auto pop = [self] {
        if (self)
            closeNorvoRoute(self, QVariant());
    };
    if (m_reducedMotion) {
        pop();
        return;
    }
    // Dismissing halfway through the fade-in continues from the present opacity, say 0.4 down to
    // 0, without a jump. Once the fade-in has finished the effect is gone and the start is 1.
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    fade(effect ? effect->opacity() : 1.0, 0.0, pop);
}

void HintsOverlay::fade(qreal from, qreal to, std::function<void()> done)
{
    // A stopped animation does not emit finished, so the earlier fade's handler does not run and
    // its callback is dropped.
    if (m_fade)
        m_fade->stop();
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(from);
    auto* animation = new QPropertyAnimation(effect, "opacity", this);
    animation->setDuration(kFadeMs);
    animation->setStartValue(from);
    animation->setEndValue(to);
    m_fade = animation;
    // After a fade to 0 the effect stays in place, which keeps the overlay invisible until the
    // callback has closed the route.
    connect(animation, &QPropertyAnimation::finished, this, [this, to, done = std::move(done)] {
        // Fully shown, the overlay paints without the effect's extra pass.
        if (to >= 1.0 && !m_closing)
            setGraphicsEffect(nullptr);
        if (done)
            done();
    });
    // The animation deletes itself when it stops, and m_fade, being a QPointer, then turns null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace norvo
