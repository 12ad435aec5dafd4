#include "norvo_ui/dialogs/modal_overlay.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>

#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

bool& animationsSwitch()
{
    static bool enabled = qEnvironmentVariableIsEmpty("NORVO_NO_ANIMATIONS");
    return enabled;
}

// The barrier of dialogs and sheets dims the page enough to say "the page
// waits" while it stays readable; a menu's barrier is invisible but still
// catches the press that closes it.
constexpr int kScrimAlpha = 138; // 54 % black

// Pop-up menus grow in steps of 56, between two and five steps wide, so
// menus of similar rows line up.
constexpr int kMenuWidthStep = 56;
constexpr int kMenuMinWidth = 2 * kMenuWidthStep;
constexpr int kMenuMaxWidth = 5 * kMenuWidthStep;

// A sheet never takes more than this share of the height, so the page it
// belongs to stays in view above it.
constexpr qreal kSheetMaxHeightShare = 9.0 / 16.0;

struct PanelLook
{
    QColor fill;
    qreal radius = 0;
    bool squareBottom = false;
    int elevation = 0;
};

PanelLook lookOf(ModalOverlay::Placement placement)
{
    const ColorScheme scheme = ThemeController::current().scheme;
    switch (placement) {
    case ModalOverlay::Placement::centred:
        return {scheme.surfaceContainerHigh, 24, false, 6};
    case ModalOverlay::Placement::bottom:
        return {scheme.surfaceContainerLow, 24, true, 1};
    case ModalOverlay::Placement::anchored:
        return {scheme.surfaceContainerLow, 16, false, 6};
    }
    return {};
}

QPainterPath panelPath(const QRectF& rect, qreal radius, bool squareBottom)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    if (squareBottom) {
        QPainterPath bottom;
        bottom.addRect(rect.adjusted(0, rect.height() / 2, 0, 0));
        path = path.united(bottom);
    }
    return path.simplified();
}

// A soft shadow from a few widening, fading copies of the outline: cheap
// enough to repaint on every frame of a slide, unlike a blur effect.
void paintShadow(QPainter& painter, const QRectF& rect, const PanelLook& look)
{
    if (look.elevation <= 0)
        return;
    const qreal offset = look.elevation / 2.0;
    const int rings = look.elevation + 2;
    painter.setPen(Qt::NoPen);
    for (int i = rings; i >= 1; --i) {
        const qreal grow = i;
        const QRectF r = rect.adjusted(-grow, -grow + offset, grow, grow + offset);
        const int alpha = static_cast<int>(std::round(28.0 / rings * (rings - i + 1) / 2.0));
        painter.setBrush(QColor(0, 0, 0, alpha));
        painter.drawPath(panelPath(r, look.radius + grow, look.squareBottom));
    }
}

} // namespace

ModalOverlay::ModalOverlay(Placement placement, QWidget* panel, QWidget* parent)
    : QWidget(parent), m_placement(placement), m_panel(panel)
{
    // The overlay holds the focus only until Tab or a click moves it to a
    // control; a click on the panel's background must not take it back (a
    // field would lose its caret).
    setFocusPolicy(Qt::NoFocus);
    // A menu's barrier is invisible; the page under it must still paint.
    setAttribute(Qt::WA_NoSystemBackground);
    if (m_panel) {
        m_panel->setParent(this);
        m_panel->installEventFilter(this);
    }
    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

ModalOverlay::~ModalOverlay() = default;

void ModalOverlay::setAnchor(const QRect& anchor)
{
    m_anchor = anchor;
    if (m_shown)
        placePanel(false);
}

void ModalOverlay::setDefaultButton(QAbstractButton* button)
{
    m_default = button;
}

void ModalOverlay::setInitialFocus(QWidget* widget)
{
    m_initialFocus = widget;
}

void ModalOverlay::dismiss()
{
    closeNorvoRoute(this, QVariant());
}

void ModalOverlay::setAnimationsEnabled(bool enabled)
{
    animationsSwitch() = enabled;
}

bool ModalOverlay::animationsEnabled()
{
    return animationsSwitch();
}

int ModalOverlay::preferredHeight(const QWidget* widget, int width)
{
    if (!widget)
        return 0;
    if (auto* scroll = qobject_cast<const QScrollArea*>(widget); scroll && scroll->widget()) {
        const QMargins m = scroll->contentsMargins();
        return preferredHeight(scroll->widget(), width - m.left() - m.right()) + m.top() + m.bottom();
    }
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

int ModalOverlay::panelHeightFor(int width) const
{
    return preferredHeight(m_panel, width);
}

QRect ModalOverlay::panelRestingGeometry() const
{
    if (!m_panel)
        return {};
    const int w = width();
    const int h = height();
    switch (m_placement) {
    case Placement::centred: {
        const int pw = std::max(0, std::min(kDialogMaxWidth, w - 2 * kDialogMargin));
        const int ph = std::max(0, std::min(panelHeightFor(pw), h - 2 * kDialogMargin));
        return QRect((w - pw) / 2, (h - ph) / 2, pw, ph);
    }
    case Placement::bottom: {
        const int pw = std::min(kSheetMaxWidth, w);
        const int cap = static_cast<int>(h * kSheetMaxHeightShare);
        const int ph = std::min(panelHeightFor(pw), cap);
        return QRect((w - pw) / 2, h - ph, pw, ph);
    }
    case Placement::anchored: {
        const int room = std::max(0, w - 2 * kMenuScreenPadding);
        int pw = m_panel->sizeHint().width();
        pw = kMenuWidthStep * ((pw + kMenuWidthStep - 1) / kMenuWidthStep);
        pw = std::min({std::max(pw, kMenuMinWidth), kMenuMaxWidth, room});
        const int ph = std::min(panelHeightFor(pw), std::max(0, h - 2 * kMenuScreenPadding));
        // Below the anchor: on the left half the menu starts at the anchor's
        // right edge, on the right half it ends there; then it is pushed back
        // inside the window, 8 clear of each edge.
        const int gapLeft = m_anchor.x() + m_anchor.width();
        const int gapRight = w - gapLeft;
        int x = gapLeft > gapRight ? gapLeft - pw : gapLeft;
        int y = m_anchor.y() + m_anchor.height();
        x = std::clamp(x, kMenuScreenPadding, std::max(kMenuScreenPadding, w - kMenuScreenPadding - pw));
        y = std::clamp(y, kMenuScreenPadding, std::max(kMenuScreenPadding, h - kMenuScreenPadding - ph));
        return QRect(x, y, pw, ph);
    }
    }
    return {};
}

void ModalOverlay::placePanel(bool animate)
{
    if (!m_panel)
        return;
    const QRect rest = panelRestingGeometry();
    if (m_slide)
        m_slide->stop();
    m_panel->setGeometry(rest);
    if (!animate || m_placement != Placement::bottom || !animationsEnabled())
        return;
    auto* slide = new QPropertyAnimation(m_panel, "pos", this);
    slide->setDuration(kSlideMs);
    slide->setStartValue(QPoint(rest.x(), height()));
    slide->setEndValue(rest.topLeft());
    slide->setEasingCurve(QEasingCurve::OutCubic);
    m_panel->move(rest.x(), height());
    m_slide = slide;
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

bool ModalOverlay::event(QEvent* event)
{
    // The panel asks for a new size when its content grows or shrinks (an
    // error line under a field); the overlay is the one that places it.
    if (event->type() == QEvent::LayoutRequest && m_shown && !m_slide)
        placePanel(false);
    return QWidget::event(event);
}

void ModalOverlay::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_placement != Placement::anchored)
        painter.fillRect(rect(), QColor(0, 0, 0, kScrimAlpha));
    if (!m_panel)
        return;
    const PanelLook look = lookOf(m_placement);
    const QRectF area(m_panel->geometry());
    paintShadow(painter, area, look);
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fill);
    painter.drawPath(panelPath(area, look.radius, look.squareBottom));
}

void ModalOverlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::BackButton ||
        (m_panel && !m_panel->geometry().contains(event->position().toPoint()))) {
        event->accept();
        dismiss();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ModalOverlay::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Back:
        event->accept();
        dismiss();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_placement == Placement::anchored) {
            event->accept();
            focusNextPrevChild(event->key() == Qt::Key_Down);
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A focused button answers Enter itself, as Space does; otherwise
        // Enter means the dialog's default answer.
        if (auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
            focused && m_panel && m_panel->isAncestorOf(focused) && focused->isEnabled()) {
            event->accept();
            focused->click();
            return;
        }
        if (m_default && m_default->isEnabled() && m_default->isVisible()) {
            event->accept();
            m_default->click();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ModalOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_shown)
        placePanel(false);
}

void ModalOverlay::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    placePanel(true);
    // Focus moves into the modal so that keys reach it and not the page
    // below; Tab then walks the panel's controls.
    if (m_initialFocus)
        m_initialFocus->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

bool ModalOverlay::focusNextPrevChild(bool next)
{
    if (!m_panel)
        return false;
    // The whole window's chain is walked: reparenting can leave the panel's
    // widgets anywhere in it, not right after the panel.
    QList<QWidget*> chain;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (m_panel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(this))
            chain.append(w);
    }
    if (chain.isEmpty())
        return false;
    const qsizetype at = chain.indexOf(focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : chain.size() - 1;
    else
        to = (at + (next ? 1 : chain.size() - 1)) % chain.size();
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                               event->type() == QEvent::LayoutRequest)) {
        update();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace norvo
