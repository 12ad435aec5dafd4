#include "norvo_ui/bars/notification_countdown.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "norvo_ui/theme/icon_font.h"

namespace norvo {

namespace {
constexpr int kIconSize = 20;
constexpr int kButtonSize = 36;
} // namespace

NotificationCountdown::NotificationCountdown(int totalMs, const QColor& colour,
                                             std::function<void()> onEnd, QWidget* parent)
    : QWidget(parent), m_state(totalMs), m_colour(colour), m_onEnd(std::move(onEnd)),
      m_button(new QToolButton(this)), m_label(new QLabel(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_button->setAutoRaise(true);
    m_button->setFixedSize(kButtonSize, kButtonSize);
    m_button->setIconSize(QSize(kIconSize, kIconSize));
    m_button->setProperty("norvoIconButton", true);
    // The bar is the inverse surface: the default hover panel is a light
    // square that swallows the light icon. A round layer of the icon's own
    // colour shows the hover and keeps the icon in sight.
    const auto layer = [&](qreal alpha) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(m_colour.red())
            .arg(m_colour.green())
            .arg(m_colour.blue())
            .arg(alpha);
    };
    m_button->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: %1px; background: transparent; }"
                                           "QToolButton:hover { background: %2; }"
                                           "QToolButton:pressed { background: %3; }")
                                .arg(kButtonSize / 2)
                                .arg(layer(0.08), layer(0.12)));
    layout->addWidget(m_button);

    // Roboto's figures are tabular, so the seconds never make the row jitter;
    // the fixed width keeps "4s" and "1s" in the same box as well.
    QFont font = m_label->font();
    font.setPixelSize(14);
    font.setWeight(QFont::Medium);
    m_label->setFont(font);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setMinimumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("44s")));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, m_colour);
    m_label->setPalette(palette);
    layout->addWidget(m_label);

    connect(m_button, &QToolButton::clicked, this, [this] { setPaused(!m_state.isPaused()); });
    m_timer.setInterval(CountdownState::kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &NotificationCountdown::tick);
    m_timer.start();
    refresh();
}

void NotificationCountdown::setPaused(bool paused)
{
    if (paused == m_state.isPaused())
        return;
    m_state.setPaused(paused);
    // Resuming starts a fresh period, so the next tick is a full 250 ms away.
    if (paused)
        m_timer.stop();
    else
        m_timer.start();
    refresh();
}

void NotificationCountdown::tick()
{
    if (m_state.isPaused())
        return;
    if (m_state.tick()) {
        refresh();
        return;
    }
    m_timer.stop();
    // Moved out first: the end operation usually deletes this countdown.
    const auto onEnd = std::move(m_onEnd);
    m_onEnd = nullptr;
    if (onEnd)
        onEnd();
}

void NotificationCountdown::refresh()
{
    const bool paused = m_state.isPaused();
    const QString tip =
        paused ? QStringLiteral("Resume the countdown") : QStringLiteral("Pause the countdown");
    m_button->setIcon(IconFont::icon(
        paused ? QStringLiteral("play_arrow") : QStringLiteral("pause"), m_colour, kIconSize));
    m_button->setToolTip(tip);
    m_button->setAccessibleName(tip);
    m_label->setText(m_state.text());
    m_label->setAccessibleName(m_state.accessibleText());
}

} // namespace norvo
