/*
 * Plays a library video inside a widget, with its own controls laid over the picture. start()
 * finds the file, opens a player and probes the remaining turn, and only then hands the player to
 * m_player; a failure on the way ends in fail(). Every change of state, whether from a button, the
 * seek bar or the player's listeners, goes through changed(), which derives the visibility, icons
 * and times of all controls from m_player, m_failed and m_scrub and asks for a repaint.
 * paintEvent() then draws the player's current frame. release() detaches the listeners before the
 * player is destroyed.
 */
#include "norvo_filer/ui/filer_video.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <norvo/services/ffmpeg_runner.h>
#include <norvo/services/service_registry.h>
#include <norvo/services/video_player.h>

#include "norvo_filer/ui/private/filer_video_parts.h"
#include "norvo_ui/theme/icon_font.h"

namespace norvo {

using filer_video::RoundButton;
using filer_video::SeekBar;
using filer_video::Spinner;

namespace {

constexpr int kMuteSize = 40;
constexpr int kPlaySize = 56;
constexpr int kEdge = 8;
constexpr int kSpinnerSize = 36;
constexpr qreal kSpinnerStroke = 3;
constexpr int kFailedIconSize = 56;

QColor whiteAt(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

// The turn the player leaves to its painter (see MediaStream::tagTurn);
// without the FFmpeg service the picture shows as the player gives it.
QCoro::Task<int> tagTurnOf(QString path)
{
    // The service is optional, and 0 means that no turn is left to apply.
    FfmpegRunner* runner = ServiceRegistry::instance().get<FfmpegRunner>();
    if (!runner)
        co_return 0;
    QCoro::Task<int> probing = runner->tagTurnOf(std::move(path));
    co_return co_await std::move(probing);
}

} // namespace

FilerVideo::FilerVideo(LibraryItem item, MediaLibrary& library, QWidget* placeholder, Fit fit,
                       QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_library(library), m_placeholder(placeholder),
      m_fit(fit), m_spinner(new Spinner(kSpinnerSize, kSpinnerStroke, whiteAt(0.7), this)),
      m_failedIcon(new QLabel(this)),
      m_mute(new RoundButton(QStringLiteral("volume_off"), tr("Sound on"), kMuteSize, this)),
      m_play(new RoundButton(QStringLiteral("pause"), tr("Pause"), kPlaySize, this)),
      m_seek(new SeekBar(this))
{
    setObjectName(QStringLiteral("filerVideo"));
    if (m_placeholder) {
        m_placeholder->setParent(this);
        // Setting the parent puts the placeholder on top of its siblings, so it is lowered to keep
        // the spinner, failed icon and controls above it.
        m_placeholder->lower();
    }
    m_failedIcon->setObjectName(QStringLiteral("videoFailedIcon"));
    // Clicks on the icon pass through to the video widget beneath it.
    m_failedIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_failedIcon->setAlignment(Qt::AlignCenter);
    m_failedIcon->setFixedSize(kFailedIconSize, kFailedIconSize);
    m_failedIcon->setPixmap(IconFont::pixmap(QStringLiteral("videocam_off"), whiteAt(0.7),
                                             kFailedIconSize, devicePixelRatioF()));
    m_failedIcon->setAccessibleName(tr("This video cannot be played"));
    m_mute->setObjectName(QStringLiteral("videoMute"));
    m_play->setObjectName(QStringLiteral("videoPlay"));
    m_seek->setObjectName(QStringLiteral("videoSeekBar"));

    connect(m_mute, &QAbstractButton::clicked, this, &FilerVideo::toggleMute);
    connect(m_play, &QAbstractButton::clicked, this, &FilerVideo::togglePlay);
    connect(m_seek->slider(), &filer_video::SeekSlider::dragStarted, this, &FilerVideo::scrubStart);
    connect(m_seek->slider(), &filer_video::SeekSlider::dragMoved, this, &FilerVideo::scrubUpdate);
    connect(m_seek->slider(), &filer_video::SeekSlider::dragEnded, this, &FilerVideo::scrubEnd);

    changed();
    layOut();
    // Started last, because it can run as far as fail() and changed() before returning, and these
    // need the controls set up above.
    start();
}

FilerVideo::~FilerVideo()
{
    // The listeners capture this object, so they must be removed while it is still whole.
    release();
}

QString FilerVideo::fmt(qint64 ms)
{
    // Negative times count as zero and part seconds are dropped. For 3725000 ms, t is 3725, h is
    // 1, m is 62 - 60 = 2 and s is 3725 - 3720 = 5, giving "1:02:05"; 75999 ms gives "01:15".
    const qint64 t = std::max<qint64>(0, ms) / 1000;
    const qint64 h = t / 3600;
    const qint64 m = t / 60 - 60 * h;
    const qint64 s = t - 60 * (t / 60);
    const QString mmss =
        QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h < 1 ? mmss : QString::number(h) + QLatin1Char(':') + mmss;
}

QAbstractButton* FilerVideo::muteButton() const
{
    return m_mute;
}

QAbstractButton* FilerVideo::playButton() const
{
    return m_play;
}

QWidget* FilerVideo::seekBar() const
{
    return m_seek;
}

QString FilerVideo::positionText() const
{
    return m_seek->leftText();
}

QString FilerVideo::durationText() const
{
    return m_seek->rightText();
}

QCoro::Task<void> FilerVideo::start()
{
    // The widget can be deleted during any wait below, so self is checked after the waits before a
    // member is touched. The library and item are copied to locals for the lookup.
    QPointer<FilerVideo> self(this);
    MediaLibrary* library = &m_library;
    const LibraryItem item = m_item;

    std::optional<QString> path;
    try {
        QCoro::Task<std::optional<QString>> finding = library->file(item);
        path = co_await std::move(finding);
    } catch (const std::exception&) {
        // The library logs its own failures; here it only means no file.
        path.reset();
    }
    if (!self)
        co_return;
    if (!path) {
        fail();
        co_return;
    }

    // Held here until it is ready, so that a control that went away while
    // the file loaded releases the player with this frame.
    std::unique_ptr<VideoPlayer> player;
    try {
        VideoPlayerFactory* factory = ServiceRegistry::instance().get<VideoPlayerFactory>();
        if (!factory)
            throw std::runtime_error("no video player service");
        player = factory->create();
        if (!player)
            throw std::runtime_error("no video player");
        // Probed while the player loads, so the first frame already stands upright.
        QCoro::Task<int> turning = tagTurnOf(*path);
        // Both tasks are created before either is awaited, so the probe and the opening overlap
        // instead of running one after the other.
        QCoro::Task<bool> opening = player->open(*path);
        const bool ready = co_await std::move(opening);
        const int tagTurn = co_await std::move(turning);
        if (!self)
            co_return;
        // Thrown so that a player that could not open takes the same way out as a missing service:
        // the catch block below.
        if (!ready)
            throw std::runtime_error(player->errorText().toStdString());
        // Videos start silent and go round, as a photo stays on screen.
        player->setVolume(0);
        player->setLooping(true);
        m_listener = player->addListener([this] { changed(); });
        m_frameListener = player->addFrameListener([this] { changed(); });
        m_tagTurn = tagTurn;
        // Handed over only once it is set up. Until then changed() sees no player and keeps the
        // spinner, so it has to be called again right after this line.
        m_player = std::move(player);
        changed();
        m_player->play();
    } catch (const std::exception&) {
        if (self) {
            // Does something only when the failure came after the handover to m_player; an earlier
            // player is destroyed with its local pointer.
            release();
            fail();
        }
    }
}

void FilerVideo::fail()
{
    m_failed = true;
    changed();
}

void FilerVideo::release()
{
    if (!m_player)
        return;
    // Taken out first: a listener called while the player goes must not
    // find it half released.
    std::unique_ptr<VideoPlayer> player = std::move(m_player);
    // -1 stands for no listener registered, so only ids from 0 up are removed.
    if (m_listener >= 0)
        player->removeListener(m_listener);
    if (m_frameListener >= 0)
        player->removeFrameListener(m_frameListener);
    m_listener = m_frameListener = -1;
    player.reset();
}

// Recomputes the whole look from the current state rather than adjusting parts of it, so it can be
// called at any time and in any order, including before there is a player and once per frame.
void FilerVideo::changed()
{
    const bool ready = m_player && m_player->isReady();
    // The placeholder stays until there is a picture to replace it, so a
    // ready player without its first frame does not flash an empty area.
    const bool picture = ready && !m_player->currentFrame().isNull();
    if (m_placeholder)
        m_placeholder->setVisible(!picture);
    // Spinner, failed icon and controls exclude each other: loading shows the first, failure the
    // second, a ready player the third.
    m_spinner->setVisible(!ready && !m_failed);
    m_failedIcon->setVisible(m_failed);
    m_mute->setVisible(ready);
    m_play->setVisible(ready);
    m_seek->setVisible(ready);
    if (ready) {
        const bool muted = m_player->volume() == 0;
        // The icon shows the present state while the text names what a click will do.
        m_mute->setIcon(muted ? QStringLiteral("volume_off") : QStringLiteral("volume_up"),
                        muted ? tr("Sound on") : tr("Mute"));
        const bool playing = m_player->isPlaying();
        m_play->setIcon(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"),
                        playing ? tr("Pause") : tr("Play"));
        const qint64 duration = m_player->durationMs();
        // While the user drags, the time follows the handle and not the player: a handle at 0.25
        // of a 120000 ms video shows "00:30".
        const qint64 shown = m_scrub ? std::llround(*m_scrub * static_cast<double>(duration))
                                     : m_player->positionMs();
        m_seek->setState(m_scrub.value_or(positionFraction()), fmt(shown), fmt(duration));
    }
    update();
}

void FilerVideo::togglePlay()
{
    if (!m_player)
        return;
    if (m_player->isPlaying())
        m_player->pause();
    else
        m_player->play();
    changed();
}

void FilerVideo::toggleMute()
{
    if (!m_player)
        return;
    // Volume is either off or full here; no earlier level is remembered.
    m_player->setVolume(m_player->volume() > 0 ? 0.0 : 1.0);
    changed();
}

void FilerVideo::scrubStart(double value)
{
    if (!m_player)
        return;
    // Paused so that the video does not run on while the handle is being held; scrubEnd() starts
    // it again.
    m_player->pause();
    m_scrub = value;
    changed();
}

void FilerVideo::scrubUpdate(double value)
{
    // Only the handle and its time move during a drag; the player is not asked to seek until the
    // handle is let go.
    m_scrub = value;
    changed();
}

void FilerVideo::scrubEnd(double value)
{
    if (!m_player)
        return;
    m_player->seek(std::llround(value * static_cast<double>(m_player->durationMs())));
    // Letting go always plays, even when the video was paused before: the
    // user asked to see it from there.
    m_player->play();
    // Cleared after the seek, so an update arriving during it still shows the dragged position
    // instead of jumping back to the old one.
    m_scrub.reset();
    changed();
}

double FilerVideo::positionFraction() const
{
    if (!m_player)
        return 0;
    const qint64 duration = m_player->durationMs();
    // A duration not known yet, or zero, would otherwise be divided by.
    if (duration < 1)
        return 0;
    // Clamped because a reported position may lie slightly outside the duration, and the seek bar
    // works in 0 to 1.
    return std::clamp(static_cast<double>(m_player->positionMs()) / static_cast<double>(duration),
                      0.0, 1.0);
}

void FilerVideo::paintEvent(QPaintEvent*)
{
    if (!m_player || !m_player->isReady())
        return;
    const QImage frame = m_player->currentFrame();
    if (frame.isNull())
        return;
    // Fitted as it stands upright, then drawn turned about the middle.
    const bool sideways = m_tagTurn % 180 != 0;
    // A 1920x1080 frame with a turn of 90 counts as 1080x1920. In a 540x960 widget the scale is
    // then 0.5, and the size is swapped back to 960x540 because the painter itself is rotated, so
    // it lands as 540x960 on screen.
    const QSizeF source = sideways ? frame.size().transposed() : frame.size();
    const double sx = width() / source.width();
    const double sy = height() / source.height();
    const double scale = m_fit == Fit::contain ? std::min(sx, sy) : std::max(sx, sy);
    const QSizeF shown = (sideways ? source.transposed() : source) * scale;
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The origin moves to the middle before rotating, so the turn is about the centre and the
    // frame is drawn from minus half its size.
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(m_tagTurn);
    painter.drawImage(QRectF(QPointF(-shown.width() / 2, -shown.height() / 2), shown), frame);
}

void FilerVideo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layOut();
}

// The children are placed by hand, since they overlap and no layout manages them; resizeEvent()
// must call this for them to follow the size.
void FilerVideo::layOut()
{
    if (m_placeholder)
        m_placeholder->setGeometry(rect());
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_failedIcon->move((width() - m_failedIcon->width()) / 2,
                       (height() - m_failedIcon->height()) / 2);
    // Top right corner: in a widget 400 wide the button starts at 400 - 8 - 40 = 352.
    m_mute->move(width() - kEdge - kMuteSize, kEdge);
    m_play->move((width() - kPlaySize) / 2, (height() - kPlaySize) / 2);
    // The bar spans the full width along the bottom edge and keeps the height it asks for.
    const int seekHeight = m_seek->sizeHint().height();
    m_seek->setGeometry(0, height() - seekHeight, width(), seekHeight);
}

} // namespace norvo
