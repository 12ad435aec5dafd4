/*
 * Lays out one message across the top of its overlay, with a countdown unless it is sticky, a
 * dismiss button and an optional action button. The countdown and both buttons leave through
 * m_dismissOp, which is bound after construction and so is tested at each call. An event filter on
 * the overlay keeps the banner at full width and on top while it is a child of that overlay.
 */
#include "norvo_ui/bars/notification_banner.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "norvo_ui/bars/notification_countdown.h"
#include "norvo_ui/controls/norvo_shadow.h"
#include "norvo_ui/controls/pop_button.h"

namespace norvo {

namespace {
// Room under the surface for its elevation-8 shadow; the surface itself ends above it.
constexpr int kShadowRoom = 10;
constexpr qreal kShadowBlur = 8;

// Alpha is written on the 0 to 255 scale like the other channels, so opaque white becomes
// rgba(255, 255, 255, 255).
QString cssColour(const QColor& c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}
} // namespace

NotificationBanner::NotificationBanner(Content content, QWidget* overlay)
    : QWidget(overlay), m_content(std::move(content)), m_message(new QLabel(this)),
      m_dismiss(new QPushButton(QStringLiteral("Dismiss"), this))
{
    setObjectName(QStringLiteral("notificationBar"));
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(m_content.message);

    auto* row = new QHBoxLayout(this);
    // The bottom margin also holds the shadow room, 4 + 10 = 14, which keeps the controls on the
    // painted surface and off the shadow.
    row->setContentsMargins(12, 4, 4, 4 + kShadowRoom);
    row->setSpacing(4);

    m_message->setText(m_content.message);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_message->setProperty("norvoText", QStringLiteral("bodyMedium"));
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(cssColour(m_content.text)));
    row->addWidget(m_message, 1);

    // A sticky banner has no countdown at all, so m_countdown stays null and nothing takes the
    // banner away by time.
    if (!m_content.sticky) {
        m_countdown = new NotificationCountdown(
            m_content.displayMs, m_content.text,
            [this] {
                // Running out of time does not call onDismissed; that belongs to the dismiss
                // button.
                if (m_dismissOp)
                    m_dismissOp();
            },
            this);
        row->addWidget(m_countdown);
    }

    m_dismiss->setProperty("norvoButton", QStringLiteral("text"));
    // The theme's text button writes in primary, which is unreadable on the inverse surface.
    m_dismiss->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; }").arg(cssColour(m_content.text)));
    m_dismiss->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_dismiss);
    connect(m_dismiss, &QPushButton::clicked, this, [this] {
        // Copied first: dismissing deletes this banner.
        const auto onDismissed = m_content.onDismissed;
        if (m_dismissOp)
            m_dismissOp();
        // Runs after the banner has been taken away, so a callback that shows a new message does
        // not have it removed by this dismissal.
        if (onDismissed)
            onDismissed();
    });

    if (m_content.action) {
        m_actionButton = new PopButton(m_content.action->label, QString(), true, this);
        row->addWidget(m_actionButton);
        connect(m_actionButton, &PopButton::clicked, this, [this] {
            // Copied for the same reason as onDismissed above. Pressing the action does not call
            // onDismissed.
            const auto run = m_content.action->onPressed;
            if (m_dismissOp)
                m_dismissOp();
            if (run)
                run();
        });
    }

    overlay->installEventFilter(this);
}

QSize NotificationBanner::sizeHint() const
{
    // The message wraps, so the height depends on the width and has to be asked for at the
    // overlay's width.
    const int width = parentWidget() ? parentWidget()->width() : QWidget::sizeHint().width();
    return {width, layout()->totalHeightForWidth(width)};
}

// Needs a parent widget. The top is remembered so that a resize of the overlay can lay the banner
// out again at the same place.
void NotificationBanner::place(int top)
{
    m_top = top;
    const int width = parentWidget()->width();
    setGeometry(0, top, width, layout()->totalHeightForWidth(width));
    raise();
}

bool NotificationBanner::eventFilter(QObject* watched, QEvent* event)
{
    // Once the banner is detached its parent is null, so late events from the old overlay fall
    // through to the base class.
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            place(m_top);
        // A page or route added to the window later must not cover the bar.
        else if (event->type() == QEvent::ChildAdded)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void NotificationBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The surface stops 10 above the widget's bottom edge: a banner 58 high paints a surface of
    // 48. The shadow goes first so that the surface covers its inner part.
    const QRectF surface(0, 0, width(), height() - kShadowRoom);
    NorvoShadow::paint(painter, surface, 0, QColor(0, 0, 0, 90), kShadowBlur, QPointF(0, 3));
    painter.fillRect(surface, m_content.background);
}

} // namespace norvo
