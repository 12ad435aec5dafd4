/*
 * Shows a media player's position on a slider that can be dragged, with two time labels, or a
 * moving bar when a ready player does not know its length. The player's listener and the slider's
 * callbacks all end in Private::sync, which reads the player and updates the widgets from it.
 * While a drag runs, dragValue stands in for the player's position, so notifications arriving
 * between the throttled seeks do not pull the value back. The listener is registered in the
 * constructor and removed in the destructor.
 */
#include "norvo_media/ui/video_scrubber.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "norvo/services/media_player.h"
#include "norvo_media/ui/inline_video.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/clock.h"

namespace norvo {

namespace {

// Has to hold the halo, which is 2 * 16 = 32 pixels high. The bar and the slider share this
// height, so one can take the other's place.
constexpr int kStripHeight = 36;
constexpr int kTrackHeight = 4;
constexpr int kThumbRadius = 8;
constexpr int kHaloRadius = 16;
// One sweep of the moving bar.
constexpr int kSweepMs = 1800;
// About 60 repaints a second.
constexpr int kFrameMs = 16;
const QColor kRed = QColor::fromRgb(0xFFF44336);

QColor alpha(QColor colour, double a)
{
    colour.setAlphaF(float(a));
    return colour;
}

struct Look
{
    QColor active, inactive, secondary, thumb, text;
};

// The dark look is fixed; the light one is read from the current theme on each call, so it has to
// be fetched again when the theme changes.
Look lookFor(bool light)
{
    if (!light)
        return {kRed, alpha(Qt::white, 0.24), alpha(Qt::white, 0.54), Qt::white, Qt::white};
    const ColorScheme s = ThemeController::current().scheme;
    // A scheme may leave its outline colours unset; an invalid one is replaced by onBackground so
    // that the track stays visible.
    const auto orBackground = [&](const QColor& c) { return c.isValid() ? c : s.onBackground; };
    return {s.primary, orBackground(s.outlineVariant), orBackground(s.outline), s.primary,
            s.onSurface};
}

/**
 * @brief The strip shown while the length is unknown: a red bar running
 * along it without end while the video plays, empty while it does not.
 */
class MovingBar : public QWidget
{
public:
    explicit MovingBar(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("scrubberMovingBar"));
        setFixedHeight(kStripHeight);
        m_frames.setInterval(kFrameMs);
        // The timer only asks for repaints. Where the segment stands is worked out from the
        // elapsed time, so late frames do not slow the sweep.
        connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }

    void setRunning(bool running)
    {
        // The timer itself is the running flag. sync calls this again and again during playback,
        // and restarting the clock each time would throw the segment back to its start.
        if (running == m_frames.isActive())
            return;
        if (running) {
            m_since.start();
            m_frames.start();
        } else {
            m_frames.stop();
        }
        // Needed after stopping as well, to wipe the segment that was painted last.
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRectF bar(0, (height() - kTrackHeight) / 2.0, width(), kTrackHeight);
        painter.fillRect(bar, alpha(Qt::white, 0.24));
        if (!m_frames.isActive())
            return;
        // A segment a third of the width long sweeps in from the left and
        // out at the right; it starts a quarter of the way in, so that it
        // shows from the first frame.
        const double phase = double((m_since.elapsed() + kSweepMs / 4) % kSweepMs) / kSweepMs;
        const double length = bar.width() / 3;
        // For a width of 300 the segment is 100 long and travels 400: phase 0 puts it at -100,
        // just outside, phase 0.25 at 0 and a phase near 1 at almost 300.
        const double left = -length + phase * (bar.width() + length);
        painter.fillRect(QRectF(left, bar.top(), length, bar.height()).intersected(bar), kRed);
    }

private:
    QTimer m_frames;
    QElapsedTimer m_since;
};

/** @brief The slider: a track with a thumb the pointer drags along it. */
class Track : public QWidget
{
public:
    // Called with the value under the pointer, in the units of the maximum given to set, here
    // milliseconds. Each may be left unset.
    std::function<void(double)> onStart, onMove, onEnd;

    explicit Track(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("scrubberTrack"));
        setFixedHeight(kStripHeight);
        // Delivers moves without a pressed button too; mouseMoveEvent uses them to repaint the
        // hover halo.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }

    void setLook(const Look& look)
    {
        m_look = look;
        update();
    }

    void set(double value, double maximum)
    {
        if (value == m_value && maximum == m_maximum)
            return;
        m_value = value;
        m_maximum = maximum;
        setAccessibleDescription(QString::number(qRound64(value)));
        update();
    }

protected:
    // The order matters, as later shapes cover earlier ones: the whole track, the part up to the
    // thumb, the halo, then the thumb.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double y = height() / 2.0;
        const double x = xOf(m_value);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look.inactive);
        painter.drawRoundedRect(QRectF(left(), y - kTrackHeight / 2.0, right() - left(), kTrackHeight),
                                kTrackHeight / 2.0, kTrackHeight / 2.0);
        painter.setBrush(m_look.active);
        painter.drawRoundedRect(QRectF(left(), y - kTrackHeight / 2.0, x - left(), kTrackHeight),
                                kTrackHeight / 2.0, kTrackHeight / 2.0);
        if (isEnabled() && (m_dragging || underMouse())) {
            painter.setBrush(alpha(m_look.thumb, 0.2));
            painter.drawEllipse(QPointF(x, y), kHaloRadius, kHaloRadius);
        }
        painter.setBrush(m_look.thumb);
        painter.drawEllipse(QPointF(x, y), kThumbRadius, kThumbRadius);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_dragging = true;
        m_value = valueAt(event->position().x());
        if (onStart)
            onStart(m_value);
        // A press is also a move to where it landed.
        if (onMove)
            onMove(m_value);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_dragging) {
            update();
            return;
        }
        m_value = valueAt(event->position().x());
        if (onMove)
            onMove(m_value);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Letting go of another button does not end a drag that the left one began.
        if (!m_dragging || event->button() != Qt::LeftButton)
            return;
        m_dragging = false;
        m_value = valueAt(event->position().x());
        if (onEnd)
            onEnd(m_value);
    }

    void leaveEvent(QEvent*) override { update(); }

private:
    // The halo needs room at both ends.
    double left() const { return kHaloRadius; }
    // Never less than left(): a width of 20 would give 4, left of the start at 16. The span is
    // then 0, which valueAt checks before dividing.
    double right() const { return std::max(left(), double(width() - kHaloRadius)); }

    double xOf(double value) const
    {
        const double share = m_maximum > 0 ? std::clamp(value / m_maximum, 0.0, 1.0) : 0;
        return left() + share * (right() - left());
    }

    // The reverse of xOf. At a width of 432 the track runs from 16 to 416, so x = 116 is a quarter
    // of the way, or 15000 of 60000. Positions beyond the ends count as the ends.
    double valueAt(double x) const
    {
        const double span = right() - left();
        const double share = span > 0 ? std::clamp((x - left()) / span, 0.0, 1.0) : 0;
        return share * m_maximum;
    }

    Look m_look;
    double m_value = 0;
    double m_maximum = 1;
    bool m_dragging = false;
};

} // namespace

class VideoScrubber::Private
{
public:
    MediaPlayer* player;
    bool light;
    MediaPlayer::ListenerId listener = 0;
    // The slider's place while a drag runs.
    std::optional<double> dragValue;
    // So long ago that the first movement of a drag always seeks.
    QDateTime lastSeek{QDate(2000, 1, 1), QTime(0, 0)};

    MovingBar* bar = nullptr;
    Track* track = nullptr;
    QWidget* clocks = nullptr;
    QLabel* time = nullptr;
    QLabel* length = nullptr;

    // The time is noted for every seek, including the last one of a drag, because onMove measures
    // its pause from here.
    void seek(double ms)
    {
        player->seek(qint64(std::llround(ms)));
        lastSeek = Clock::now();
    }

    void restyle()
    {
        const Look look = lookFor(light);
        track->setLook(look);
        const QString style = QStringLiteral("color: %1;").arg(look.text.name(QColor::HexArgb));
        time->setStyleSheet(style);
        length->setStyleSheet(style);
    }

    void sync()
    {
        const std::optional<qint64> known = playerLength(player->durationMs());
        // A missing length only counts once the player is ready. Before that the slider is shown,
        // disabled unless a length or position is already known.
        const bool unknown = !known && player->isReady();
        bar->setVisible(unknown);
        track->setVisible(!unknown);
        clocks->setVisible(!unknown);
        if (unknown) {
            bar->setRunning(player->isPlaying());
            // Leaves before the slider and labels are touched, as they are hidden and have no
            // length to show.
            return;
        }
        // Also stops the frame timer, which would otherwise go on asking a hidden bar to repaint.
        bar->setRunning(false);
        // A position past the reported length stretches the slider to it.
        const qint64 total = std::max<qint64>(known.value_or(0), player->positionMs());
        // A length of 60000 with the position at 60040 gives a maximum of 60040. With neither
        // known the maximum is 1, which keeps the range from being empty, and the slider is
        // disabled.
        const double maximum = total > 0 ? double(total) : 1;
        // A running drag wins over the player's position. The clamp also covers a drag value left
        // above a maximum that has since shrunk.
        const double value = std::clamp(dragValue.value_or(double(player->positionMs())), 0.0, maximum);
        track->setEnabled(total > 0);
        track->set(value, maximum);
        time->setText(videoClock(qint64(std::llround(value))));
        length->setText(videoClock(total));
    }
};

VideoScrubber::VideoScrubber(MediaPlayer* player, bool light, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("videoScrubber"));
    d->player = player;
    d->light = light;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    d->bar = new MovingBar(this);
    d->track = new Track(this);
    d->clocks = new QWidget(this);
    auto* row = new QHBoxLayout(d->clocks);
    row->setContentsMargins(24, 0, 24, 0);
    d->time = new QLabel(d->clocks);
    d->time->setObjectName(QStringLiteral("scrubberTime"));
    d->length = new QLabel(d->clocks);
    d->length->setObjectName(QStringLiteral("scrubberLength"));
    d->length->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(d->time);
    row->addStretch(1);
    row->addWidget(d->length);
    column->addWidget(d->bar);
    column->addWidget(d->track);
    column->addWidget(d->clocks);

    Private* p = d.get();
    d->track->onStart = [p](double value) {
        p->dragValue = value;
        p->sync();
    };
    d->track->onMove = [p](double value) {
        p->dragValue = value;
        // With moves 0, 100 and 160 ms after a seek that the first one makes, the second only
        // updates the time label and the third seeks again.
        if (p->lastSeek.msecsTo(Clock::now()) > kSeekEveryMs)
            p->seek(value);
        p->sync();
    };
    d->track->onEnd = [p](double value) {
        // Wherever the throttle left the player, it ends up at the drop.
        p->seek(value);
        // From here on sync shows the player's own position again, so the seek has to come first.
        p->dragValue.reset();
        p->sync();
    };

    d->restyle();
    // Only the light look depends on the theme, so only it listens for changes.
    if (light) {
        if (ThemeController* theme = ThemeController::active())
            connect(theme, &ThemeController::changed, this, [p] { p->restyle(); });
    }
    d->listener = player->addListener([p] { p->sync(); });
    // Shows the player's present state at once instead of waiting for its next notification.
    d->sync();
}

VideoScrubber::~VideoScrubber()
{
    // The listener holds a bare pointer to Private, so it has to go before d is destroyed.
    d->player->removeListener(d->listener);
}

} // namespace norvo
