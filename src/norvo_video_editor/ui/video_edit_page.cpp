/*
 * Lets the user edit a video over a live preview and has the edited file made. editVideo pushes
 * the page and waits for its answer, while the page's constructor starts loading the file and
 * _open builds the controls once the length is known. The handlers change m_edit, the one record
 * of the user's choices, then store it as a draft and call refresh to bring the widgets in line.
 * _save gives a copy of m_edit to the job and closes the route with the resulting path. The page
 * may be destroyed during a wait, so its coroutines hold a QPointer to it and check that before
 * touching members again.
 */
#include "norvo_video_editor/ui/video_edit_page.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <norvo/services/audio_player.h>
#include <norvo/services/ffmpeg_runner.h>
#include <norvo/services/file_selector.h>
#include <norvo/services/service_registry.h>
#include <norvo/services/video_player.h>

#include "norvo_ffmpeg/services/video_job.h"
#include "norvo_media/services/media_drafts.h"
#include "norvo_media/services/tga.h"
#include "norvo_media/ui/text_entry_sheet.h"
#include "norvo_media/ui/video_scrubber.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/bars/norvo_bar_confirm.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_dialog_frame.h"
#include "norvo_ui/dialogs/norvo_dialogs.h"
#include "norvo_ui/dialogs/text_ink.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/theme_controller.h"
#include "norvo_video_editor/services/edit_draft.h"
#include "norvo_video_editor/ui/private/edit_panel.h"
#include "norvo_video_editor/ui/private/edit_picture.h"
#include "norvo_video_editor/ui/private/shape_dialogs.h"
#include "norvo_video_editor/ui/private/texts_layer.h"
#include "norvo_video_editor/ui/private/video_crop_page.h"
#include "norvo_video_editor/ui/shaped_picture.h"

namespace norvo {

using video_edit::EditPanel;
using video_edit::EditPicture;
using video_edit::TextsLayer;

namespace {

constexpr int kErrorInset = 24;
constexpr double kPanelShare = 0.45;
// The texts picture is drawn at least this many pixels along its longer
// side, so that letters stay sharp on a full-HD video.
constexpr double kPictureSide = 1920;
constexpr int kBarSteps = 1000;

// Gives null when no factory is registered; _open turns that into the message shown in place of
// the editor.
std::shared_ptr<VideoPlayer> makeVideoPlayer()
{
    VideoPlayerFactory* videos = ServiceRegistry::instance().get<VideoPlayerFactory>();
    return videos ? std::shared_ptr<VideoPlayer>(videos->create()) : nullptr;
}

// Called from the constructor's initialisers, so the file is already loading while the widgets are
// built. The task is kept in m_loading until _open awaits it.
std::optional<QCoro::Task<bool>> startLoading(VideoPlayer* player, const QString& path)
{
    if (!player)
        return std::nullopt;
    QCoro::Task<bool> opening = player->open(path);
    // Paused rather than stopped, so that the first frame is decoded while
    // the file loads.
    player->pause();
    return opening;
}

QString messageOf(const std::exception& error)
{
    if (const auto* media = dynamic_cast<const CameraMediaException*>(&error))
        return media->message();
    return QString::fromStdString(error.what());
}

// The defaults stand when nothing better is learned: no turn, and the frame time of 30 frames a
// second, about 33.3 ms.
struct Probed
{
    int tagDegrees = 0;
    double frameMs = 1000.0 / 30;
};

// What the player does not say: the turn left to the painter and the frame
// time that Shift+Left and Shift+Right step by.
QCoro::Task<Probed> probeVideo(QString path)
{
    Probed probed;
    FfmpegRunner* runner = ServiceRegistry::instance().get<FfmpegRunner>();
    if (!runner)
        co_return probed;
    try {
        QCoro::Task<MediaInfo> probing = runner->probe(path);
        const MediaInfo info = co_await std::move(probing);
        if (const MediaStream* video = info.firstVideo()) {
            probed.tagDegrees = video->tagTurn;
            // The rate is a fraction in text: "30000/1001" gives 1000 * 1001 / 30000, about 33.37
            // ms a frame. Both parts must be above zero, so "0/0" keeps the default and nothing is
            // divided by zero.
            const QStringList rate =
                video->properties.value(QStringLiteral("avg_frame_rate")).toString().split(QLatin1Char('/'));
            if (rate.size() == 2 && rate[0].toDouble() > 0 && rate[1].toDouble() > 0)
                probed.frameMs = 1000.0 * rate[1].toDouble() / rate[0].toDouble();
        }
    } catch (const std::exception&) {
        // The player says what is wrong with a file it cannot open.
    }
    co_return probed;
}

} // namespace

QCoro::Task<std::optional<QString>> editVideo(QWidget* context, QString path)
{
    Navigator* navigator = topLevelNavigatorOf(context);
    if (!navigator)
        co_return std::nullopt;
    auto route = std::make_unique<Route>(
        Route::Kind::page, [path] { return new VideoEditPage(path); },
        Route::Settings{QStringLiteral("videoEdit"), {}});
    QCoro::Task<QVariant> waiting = navigator->pushAndWait(std::move(route));
    const QVariant result = co_await std::move(waiting);
    // Only Done closes the page with a string. Any other result means the user left without one,
    // and the caller gets none.
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result.toString();
}

// Members are initialised in the order the class declares them, and startLoading reads m_path and
// m_player, so both must stay declared ahead of m_loading.
VideoEditPage::VideoEditPage(QString path, QWidget* parent)
    : QWidget(parent), m_path(std::move(path)), m_player(makeVideoPlayer()),
      m_loading(startLoading(m_player.get(), m_path)), m_job(std::make_unique<VideoJob>()),
      m_bar(new NorvoAppBar(QStringLiteral("Edit video"), this)),
      m_done(new NorvoBarConfirm(QStringLiteral("Done"))), m_spinner(new NorvoBusyDot(this)),
      m_failure(new QLabel(this))
{
    setObjectName(QStringLiteral("videoEditPage"));
    setFocusPolicy(Qt::StrongFocus);
    m_done->setObjectName(QStringLiteral("editDone"));
    m_bar->addAction(m_done);
    m_failure->setObjectName(QStringLiteral("editFailure"));
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setContentsMargins(kErrorInset, kErrorInset, kErrorInset, kErrorInset);
    m_failure->hide();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_spinner, 1, Qt::AlignCenter);
    column->addWidget(m_failure, 1);

    // A range of 0 to 0 makes QProgressBar show a busy bar with no amount. The first report above
    // zero switches it to real steps, so 0.25 puts it at 250 of 1000. _save sets the range back to
    // 0 to 0 at the start of each step, and this switch then happens anew.
    connect(m_job.get(), &VideoJob::progressed, this, [this](const QString& status, double done) {
        if (done > 0 && m_progress->maximum() == 0)
            m_progress->setRange(0, kBarSteps);
        if (m_progress->maximum() > 0)
            m_progress->setValue(int(std::round(std::clamp(done, 0.0, 1.0) * kBarSteps)));
        m_status->setText(status);
        m_status->setVisible(!status.isEmpty());
    });
    refresh();
    _open();
}

// Both listeners capture this, and the player is shared and may outlive the page, so they are
// taken off first. The body is deleted by hand because QWidget would delete its children only
// after the members, m_player among them, are gone.
VideoEditPage::~VideoEditPage()
{
    if (m_player && m_listener >= 0)
        m_player->removeListener(m_listener);
    if (m_player && m_frameListener >= 0)
        m_player->removeFrameListener(m_frameListener);
    // A run still going is stopped; the draft stays for the next time.
    m_job.reset();
    // The scrubber and the pictures hold the player: they go first.
    delete m_body;
    m_body = nullptr;
    if (m_songPlayer)
        m_songPlayer->stop();
}

// Null until _open has built the body.
ShapedPicture* VideoEditPage::picture() const
{
    return m_picture ? m_picture->picture() : nullptr;
}

// Runs in three stages: wait for the player and the draft, build and connect the body, then probe
// the file. Up to the end of the first stage an error replaces the whole editor; the probe, in
// contrast, only refines the aspect and the frame step of a page already in use.
QCoro::Task<void> VideoEditPage::_open()
{
    QPointer<VideoEditPage> self(this);
    // A copy of the shared pointer keeps the player alive through the waits even if the page is
    // destroyed.
    const std::shared_ptr<VideoPlayer> player = m_player;
    // The draft is read while the player loads. The probe waits: an FFmpeg
    // process starting beside the decoder delays the first frame on a busy
    // machine, and what it tells (a turn tag, the frame time) can follow.
    QCoro::Task<std::optional<QJsonObject>> drafting = MediaDrafts::instance().load(m_path);
    std::optional<QJsonObject> draft;
    try {
        if (!player || !m_loading)
            throw std::runtime_error("there is no video player");
        // Awaited from this frame, not from the page, which may go meanwhile.
        QCoro::Task<bool> opening = std::move(*m_loading);
        m_loading.reset();
        const bool ready = co_await std::move(opening);
        draft = co_await std::move(drafting);
        if (!self)
            co_return;
        // A player can report success and still have no length. Without one there is no range to
        // trim, so this counts as a failure too, with the player's own reason when it gives one.
        if (!ready || player->durationMs() <= 0) {
            const QString reason = player->errorText();
            throw std::runtime_error((reason.isEmpty() ? QStringLiteral("it has no length") : reason)
                                         .toStdString());
        }
        m_length = player->durationMs();
        // The edit starts as the whole video; a stored draft may replace this in _loadDraft.
        m_edit.start = 0;
        m_edit.end = double(m_length);
        m_listener = player->addListener([this] { _tick(); });
        m_frameListener = player->addFrameListener([this] {
            // The size is known from the first frame on; the picture takes its shape then.
            if (m_picture && m_player->videoSize() != m_shownSize) {
                m_shownSize = m_player->videoSize();
                takeVideoSize();
            }
        });
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_error = QStringLiteral("Could not open the video: ") + QString::fromStdString(error.what());
        refresh();
        Q_EMIT failed();
        co_return;
    }

    // The body is made once the video is known: before that there is
    // nothing to show but the spinner or the reason.
    m_body = new QWidget(this);
    m_picture = new EditPicture(m_player, m_body);
    // The tag is not known yet, so this first aspect comes from the plain frame size. It is worked
    // out again on a new video size and after the probe.
    takeVideoSize();
    m_scrubber = new VideoScrubber(m_player.get(), true, m_body);
    m_progress = new QProgressBar(m_body);
    m_progress->setObjectName(QStringLiteral("editProgress"));
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    m_progress->setRange(0, 0);
    m_status = new QLabel(m_body);
    m_status->setObjectName(QStringLiteral("editStatus"));
    m_status->setAlignment(Qt::AlignCenter);
    m_errorLine = new QLabel(m_body);
    m_errorLine->setObjectName(QStringLiteral("editError"));
    m_errorLine->setWordWrap(true);
    m_errorLine->setContentsMargins(16, 4, 16, 4);
    m_panel = new EditPanel(m_body);
    // The panel's controls must not take the focus on a click, or Space and the arrow keys would
    // go to them and not to keyPressEvent.
    for (QWidget* control : m_panel->findChildren<QWidget*>())
        control->setFocusPolicy(Qt::NoFocus);
    m_panel->setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_picture, 1);
    column->addWidget(m_scrubber);
    column->addWidget(m_progress);
    column->addWidget(m_status);
    column->addWidget(m_errorLine);
    column->addWidget(m_panel);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_body, 1);

    TextsLayer* texts = m_picture->texts();
    connect(texts, &TextsLayer::pictureTapped, this, &VideoEditPage::_playPause);
    connect(texts, &TextsLayer::textTapped, this, [this](int index) { _changeText(index); });
    connect(texts, &TextsLayer::textMoved, this, [this](int index, QPointF at) {
        if (index >= 0 && index < m_edit.texts.size())
            m_edit.texts[index].at = at;
    });
    // While a drag lasts, the moves only change m_edit; the draft is written once, when the drag
    // ends. The range and the volume below work in the same way.
    connect(texts, &TextsLayer::dragEnded, this, &VideoEditPage::_keepDraft);
    connect(m_panel, &EditPanel::rangeMoved, this, [this](double start, double end, bool startMoved) {
        // A range that is not allowed leaves m_edit as it was, as does a drag during a save.
        if (m_saving || !rangeAllowed(start, end, m_length))
            return;
        m_edit.start = start;
        m_edit.end = end;
        // Seeks to the edge being dragged, so that the preview shows the frame the cut falls on.
        m_player->seek(std::llround(startMoved ? start : end));
        refresh();
    });
    connect(m_panel, &EditPanel::rangeReleased, this, &VideoEditPage::_keepDraft);
    connect(m_panel, &EditPanel::addText, this, [this] { _addText(); });
    connect(m_panel, &EditPanel::pickSong, this, [this] { _pickSong(); });
    connect(m_panel, &EditPanel::removeSong, this, &VideoEditPage::_removeSong);
    connect(m_panel, &EditPanel::chooseMirror, this, [this] { _chooseMirror(); });
    connect(m_panel, &EditPanel::chooseTurn, this, [this] { _chooseTurn(); });
    connect(m_panel, &EditPanel::chooseCrop, this, [this] { _chooseCrop(); });
    connect(m_panel, &EditPanel::dropCaptions, this, [this] {
        m_edit.spoken.reset();
        _keepDraft();
        refresh();
    });
    connect(m_panel, &EditPanel::muteToggled, this, [this](bool mute) {
        m_edit.mute = mute;
        _keepDraft();
        refresh();
    });
    connect(m_panel, &EditPanel::keepSoundToggled, this, [this](bool keep) {
        m_edit.keepSound = keep;
        _keepDraft();
        refresh();
    });
    connect(m_panel, &EditPanel::volumeMoved, this, [this](double volume) {
        m_edit.songVolume = volume;
        if (m_songPlayer)
            m_songPlayer->setVolume(volume);
    });
    connect(m_panel, &EditPanel::volumeReleased, this, &VideoEditPage::_keepDraft);

    // Needs the body, since it hands the shape and the texts to m_picture.
    _loadDraft(draft, m_length);
    // Must be set before refresh, which takes the handler off Done for as long as the page is not
    // opened.
    m_opened = true;
    m_done->setOnPressed([this] { _save(); });
    refresh();
    setFocus();
    Q_EMIT opened();

    QCoro::Task<Probed> probing = probeVideo(m_path);
    const Probed probed = co_await std::move(probing);
    if (!self)
        co_return;
    // Both values must be stored before takeVideoSize, which reads the tag.
    m_tagDegrees = probed.tagDegrees;
    m_frameMs = probed.frameMs;
    takeVideoSize();
    // The local variable of the same name hides the signal, hence this->.
    Q_EMIT this->probed();
}

void VideoEditPage::takeVideoSize()
{
    const QSize size = m_player->videoSize();
    if (!size.isEmpty()) {
        // An odd number of quarter turns swaps the sides: 1920x1080 with a tag of 90 is shown as
        // 1080/1920, or 0.5625. While the size is still empty, the earlier aspect is kept.
        const bool sideways = (m_tagDegrees / 90) % 2 != 0;
        m_videoAspect = sideways ? double(size.height()) / size.width() : double(size.width()) / size.height();
    }
    m_picture->setVideoAspect(m_videoAspect);
    m_picture->picture()->setTagDegrees(m_tagDegrees);
}

void VideoEditPage::_loadDraft(const std::optional<QJsonObject>& record, qint64 length)
{
    if (!record)
        return;
    m_edit = editFromDraft(*record, length);
    // m_edit holds the shape already; this call passes it on to the picture.
    setShape(m_edit.shape);
    m_picture->texts()->setTexts(m_edit.texts);
}

void VideoEditPage::_keepDraft()
{
    // Before the video has opened, m_edit holds no real choices, and saving it would overwrite the
    // stored draft.
    if (m_length <= 0)
        return;
    MediaDrafts::instance().save(m_path, draftRecord(m_edit));
}

void VideoEditPage::_tick()
{
    if (!m_player)
        return;
    // Playback stops at the chosen end rather than at the file's, and goes back to the chosen
    // start, ready to be played again.
    if (m_player->isPlaying() && double(m_player->positionMs()) >= m_edit.end) {
        pauseAll();
        m_player->seek(std::llround(m_edit.start));
    }
    if (m_picture)
        m_picture->setPlaying(m_player->isPlaying());
}

void VideoEditPage::_playPause()
{
    if (!m_opened)
        return;
    if (m_player->isPlaying()) {
        pauseAll();
        return;
    }
    qint64 p = m_player->positionMs();
    // The end itself counts as outside. With a range of 2000 to 8000, a playhead at 8000 or 9000
    // starts over from 2000, while one at 5000 goes on from there.
    if (double(p) < m_edit.start || double(p) >= m_edit.end) {
        p = std::llround(m_edit.start);
        m_player->seek(p);
    }
    // A song replaces the video's own sound unless keepSound is set, and mute silences that sound
    // in either case. The song is still played when mute is on.
    const bool silent = m_edit.mute || (m_edit.song && !m_edit.keepSound);
    m_player->setVolume(silent ? 0 : 1);
    m_player->play();
    // The song starts together with the range, not with the file: a range from 2000 played from
    // 5000 starts the song at 3000 ms.
    if (m_edit.song)
        _playSong(p - std::llround(m_edit.start));
}

QCoro::Task<void> VideoEditPage::_playSong(qint64 fromMs)
{
    QPointer<VideoEditPage> self(this);
    // Made on the first preview: most edits have no song, and an audio
    // player costs the opening of the page a sound device.
    if (!m_songPlayer) {
        if (AudioPlayerFactory* songs = ServiceRegistry::instance().get<AudioPlayerFactory>())
            m_songPlayer = songs->create();
    }
    if (!m_songPlayer || !m_edit.song)
        co_return;
    const QString song = *m_edit.song;
    AudioPlayer* player = m_songPlayer.get();
    try {
        // The file is opened only when it differs from the one opened last, so pausing and playing
        // again does not load it anew.
        if (m_songOpened != song) {
            m_songOpened = song;
            QCoro::Task<bool> opening = player->open(song);
            const bool ready = co_await std::move(opening);
            if (!self || !ready) {
                if (self)
                    m_songOpened.reset();
                co_return;
            }
        }
        // The video may have stopped or the song changed while the song loaded.
        if (!m_player->isPlaying() || m_edit.song != song)
            co_return;
        // The slider may have moved while the song loaded, so the volume is read from m_edit only
        // now.
        player->setVolume(m_edit.songVolume);
        player->seek(std::max<qint64>(0, fromMs));
        player->play();
    } catch (const std::exception&) {
        // A song that cannot play is only missing from the preview; Done says more.
    }
}

void VideoEditPage::pauseAll()
{
    if (m_player)
        m_player->pause();
    if (m_songPlayer)
        m_songPlayer->pause();
}

void VideoEditPage::stopSong()
{
    if (m_songPlayer)
        m_songPlayer->stop();
}

QCoro::Task<void> VideoEditPage::_addText()
{
    QPointer<VideoEditPage> self(this);
    QCoro::Task<std::optional<TextChoice>> asking = askForText(this);
    const std::optional<TextChoice> choice = co_await std::move(asking);
    // An empty text is treated like a cancel here, whereas _changeText takes it as a wish to
    // remove the text.
    if (!self || !choice || choice->text.isEmpty())
        co_return;
    m_edit.texts.append(Caption{*choice, QPointF(0.5, 0.3)});
    m_picture->texts()->setTexts(m_edit.texts);
    _keepDraft();
    refresh();
}

QCoro::Task<void> VideoEditPage::_changeText(int index)
{
    QPointer<VideoEditPage> self(this);
    // The index comes from a tap and is checked before the text is read to fill the sheet.
    if (m_saving || index < 0 || index >= m_edit.texts.size())
        co_return;
    QCoro::Task<std::optional<TextChoice>> asking = askForText(this, m_edit.texts[index].choice);
    const std::optional<TextChoice> choice = co_await std::move(asking);
    // The list may have changed while the sheet was up.
    if (!self || !choice || index >= m_edit.texts.size())
        co_return;
    if (choice->text.isEmpty())
        m_edit.texts.removeAt(index);
    else
        m_edit.texts[index].choice = *choice;
    m_picture->texts()->setTexts(m_edit.texts);
    _keepDraft();
    refresh();
}

QCoro::Task<void> VideoEditPage::_pickSong()
{
    QPointer<VideoEditPage> self(this);
    FileSelector* selector = ServiceRegistry::instance().get<FileSelector>();
    if (!selector)
        co_return;
    OpenFileOptions options;
    options.title = QStringLiteral("Choose a song");
    options.filters = {
        {QStringLiteral("Audio"),
         {QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("aac"), QStringLiteral("wav"),
          QStringLiteral("ogg"), QStringLiteral("opus"), QStringLiteral("flac")}},
        {QStringLiteral("Any file"), {}},
    };
    std::optional<QString> chosen;
    try {
        QCoro::Task<std::optional<QString>> picking = selector->openFile(options);
        chosen = co_await std::move(picking);
    } catch (const std::exception&) {
        // A selector that fails is treated as if nothing had been chosen.
        chosen.reset();
    }
    if (!self || !chosen)
        co_return;
    stopSong();
    // Forgetting the opened file makes the next _playSong load afresh, even when the same path was
    // picked again. A _playSong still waiting for another song gives up when it compares its path
    // with m_edit.song.
    m_songOpened.reset();
    m_edit.song = *chosen;
    m_edit.songName = QFileInfo(*chosen).fileName();
    _keepDraft();
    refresh();
}

void VideoEditPage::_removeSong()
{
    stopSong();
    m_songOpened.reset();
    m_edit.song.reset();
    m_edit.songName.clear();
    _keepDraft();
    refresh();
}

// Updates the edit and the preview together, without saving the draft or judging the crop; the
// callers see to that.
void VideoEditPage::setShape(const VideoShape& shape)
{
    m_edit.shape = shape;
    if (m_picture)
        m_picture->setShape(shape);
}

QCoro::Task<void> VideoEditPage::_chooseMirror()
{
    QPointer<VideoEditPage> self(this);
    m_player->pause();
    QCoro::Task<std::optional<Mirror>> asking = video_edit::askMirror(
        this, {m_player, m_videoAspect, m_tagDegrees, m_edit.shape});
    const std::optional<Mirror> mirror = co_await std::move(asking);
    if (!self || !mirror)
        co_return;
    // The shape is read after the wait, so whatever else changed in it meanwhile is kept.
    VideoShape shape = m_edit.shape;
    shape.mirror = *mirror;
    takeShape(shape);
}

QCoro::Task<void> VideoEditPage::_chooseTurn()
{
    QPointer<VideoEditPage> self(this);
    m_player->pause();
    QCoro::Task<std::optional<int>> asking = video_edit::askTurns(
        this, {m_player, m_videoAspect, m_tagDegrees, m_edit.shape});
    const std::optional<int> turns = co_await std::move(asking);
    if (!self || !turns)
        co_return;
    VideoShape shape = m_edit.shape;
    // Keeps the turns within 0 to 3: 5 becomes 1, and -1 becomes 3.
    shape.turns = *turns & 3;
    takeShape(shape);
}

// Picking the mirror or turn already in use keeps the crop.
void VideoEditPage::takeShape(VideoShape shape)
{
    // A crop was drawn on the picture as it stood; another mirror or turn
    // would put something else inside it.
    if (shape.mirror != m_edit.shape.mirror || shape.turns != m_edit.shape.turns)
        shape.crop.reset();
    setShape(shape);
    _keepDraft();
    refresh();
}

// The answer has two levels. No answer means the user cancelled and nothing changes; an answer
// without a rect means the crop is to be removed.
QCoro::Task<void> VideoEditPage::_chooseCrop()
{
    QPointer<VideoEditPage> self(this);
    pauseAll();
    QCoro::Task<std::optional<video_edit::CropAnswer>> asking = video_edit::VideoCropPage::ask(
        this, m_player, m_videoAspect, m_tagDegrees, m_edit.shape);
    const std::optional<video_edit::CropAnswer> answer = co_await std::move(asking);
    if (!self || !answer)
        co_return;
    VideoShape shape = m_edit.shape;
    shape.crop = answer->rect;
    setShape(shape);
    _keepDraft();
    refresh();
}

// Turns the texts into a TGA image for the video job, or gives none when there are no texts, the
// picture has no area yet or the drawing fails.
std::optional<QByteArray> VideoEditPage::_wordsPicture() const
{
    if (m_edit.texts.isEmpty() || !m_picture)
        return std::nullopt;
    const QSizeF area = m_picture->box().size();
    if (area.isEmpty())
        return std::nullopt;
    // An area of 640x360 gives 1920 / 640, so the texts are drawn at three times the size. An area
    // longer than 1920 would give less than 1 and is held at 1, so the texts are not drawn smaller
    // than on screen.
    const double ratio = std::max(1.0, kPictureSide / std::max(area.width(), area.height()));
    const QImage layer = TextsLayer::render(m_edit.texts, area, ratio);
    if (layer.isNull())
        return std::nullopt;
    // RGBA8888 has fixed byte order and alpha that is not multiplied into the colours. The rows
    // are copied one by one, taking exactly four bytes a pixel from each.
    const QImage straight = layer.convertToFormat(QImage::Format_RGBA8888);
    QByteArray rgba;
    rgba.reserve(qsizetype(straight.width()) * straight.height() * 4);
    for (int y = 0; y < straight.height(); ++y)
        rgba.append(reinterpret_cast<const char*>(straight.constScanLine(y)), straight.width() * 4);
    return tgaFromRgba(rgba, straight.width(), straight.height());
}

// Saves at most once at a time: m_saving is set before the first wait and refuses a second press.
// On success the page closes with the new path; on failure it stays open with the reason on its
// error line, the edit unchanged and Done ready for another try.
QCoro::Task<void> VideoEditPage::_save()
{
    QPointer<VideoEditPage> self(this);
    if (!m_opened || m_saving)
        co_return;
    if (!isChanged(m_edit, m_length)) {
        // An unchanged edit needs no new file, so the source path is the answer. A QCoro task
        // starts when it is made, so the clearing goes on without an await and the page need not
        // wait to close.
        QCoro::Task<void> clearing = MediaDrafts::instance().clear(m_path);
        Q_UNUSED(clearing)
        finish(m_path);
        co_return;
    }
    pauseAll();
    m_saving = true;
    m_error.clear();
    m_progress->setRange(0, 0);
    m_status->clear();
    refresh();
    try {
        const std::optional<QByteArray> picture = _wordsPicture();
        // The job works on local copies, so it does not read the page's members while it runs.
        const VideoEdit edit = m_edit;
        const QString path = m_path;
        const qint64 length = m_length;
        QCoro::Task<QString> making = m_job->run([=](VideoControlPtr control) {
            return makeEditedVideo(path, edit, length, picture, control, [self](EditStep) {
                // Each run reports its own share done: the bar starts again.
                if (self) {
                    self->m_progress->setRange(0, 0);
                    self->m_status->clear();
                    self->m_status->hide();
                }
            });
        });
        const QString made = co_await std::move(making);
        // Uses the local path rather than m_path, since the page may have gone during the run.
        QCoro::Task<void> clearing = MediaDrafts::instance().clear(path);
        co_await std::move(clearing);
        if (!self)
            co_return;
        // Cleared before closing, so that _mayLeave would answer yes without showing its dialog.
        m_saving = false;
        finish(made);
    } catch (const VideoStopped&) {
        // Stopped by leaving: the page is going and the draft stays.
        if (self) {
            m_saving = false;
            refresh();
        }
    } catch (const std::exception& error) {
        if (!self)
            co_return;
        m_saving = false;
        m_error = messageOf(error);
        refresh();
        Q_EMIT saveFailed();
    }
}

// The string given here is what editVideo returns to its caller.
void VideoEditPage::finish(const QString& result)
{
    closeNorvoRoute(this, result);
}

// Decides whether the page may be popped. Without a save under way it agrees at once; otherwise it
// asks the user, and the job goes on while the dialog is up.
QCoro::Task<bool> VideoEditPage::_mayLeave()
{
    QPointer<VideoEditPage> self(this);
    if (!m_saving)
        co_return true;
    NorvoDialogOptions options;
    options.title = QStringLiteral("Stop making the video?");
    options.content = [] {
        return NorvoDialogFrame::textContent(
            QStringLiteral("The new video is not made. Your choices stay for next time."));
    };
    NorvoDialogButton keepGoing;
    keepGoing.label = QStringLiteral("Keep going");
    keepGoing.value = false;
    NorvoDialogButton stop;
    stop.label = QStringLiteral("Stop");
    stop.look = NorvoDialogButton::Look::filled;
    stop.value = true;
    options.actions = {keepGoing, stop};
    QCoro::Task<QVariant> asking = norvoDialog(this, std::move(options));
    const QVariant answer = co_await std::move(asking);
    if (!self)
        co_return true;
    // The save may have ended before the user answered. There is then nothing left to stop, so
    // leaving is allowed whichever button was pressed; "Keep going" during a running save refuses.
    if (!answer.toBool() || !m_saving)
        co_return !m_saving;
    m_job->stop();
    co_return true;
}

void VideoEditPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times, but the guard is set once. If no route is found yet, the
    // next show tries again.
    if (m_guarded)
        return;
    if (Route* route = Route::of(this)) {
        m_guarded = true;
        QPointer<VideoEditPage> self(this);
        route->setPopGuard([self]() -> QCoro::Task<bool> {
            if (!self)
                co_return true;
            QCoro::Task<bool> asking = self->_mayLeave();
            co_return co_await std::move(asking);
        });
    }
}

void VideoEditPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The panel may take up to 45 percent of the height, 450 of 1000, which leaves the rest to the
    // picture and the bars.
    if (m_panel)
        m_panel->setMaximumHeight(int(height() * kPanelShare));
}

void VideoEditPage::seekBy(qint64 ms)
{
    // Clamped to the whole video, not to the chosen range, so the keys can look at what lies
    // outside the cut. From 400 ms, a step of -1000 lands on 0.
    const qint64 to = std::clamp<qint64>(m_player->positionMs() + ms, 0, m_length);
    m_player->seek(to);
}

void VideoEditPage::keyPressEvent(QKeyEvent* event)
{
    // Once m_opened is set the player is known to exist, so the seeks below need no null check.
    if (!m_opened || m_saving) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Shift steps by one frame, rounded to whole milliseconds: 33.37 becomes 33. The minimum of 1
    // keeps a very short frame time from making the step zero.
    const qint64 step = shift ? std::max<qint64>(1, std::llround(m_frameMs)) : 1000;
    switch (event->key()) {
    case Qt::Key_Space:
        _playPause();
        break;
    case Qt::Key_Left:
        seekBy(-step);
        break;
    case Qt::Key_Right:
        seekBy(step);
        break;
    case Qt::Key_Home:
        m_player->seek(std::llround(m_edit.start));
        break;
    case Qt::Key_End:
        // Playing from here starts over at the chosen start, because _playPause treats the end as
        // outside the range.
        m_player->seek(std::llround(m_edit.end));
        break;
    default:
        // Escape and the rest go on to the page stack, which goes back.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Derives what the widgets show from m_opened, m_saving, m_error, m_body and m_edit, so it can be
// called after any change to them. The constructor calls it before the body exists, which is why
// the part that needs the body comes after an early return.
void VideoEditPage::refresh()
{
    // An error before the page has opened takes the place of the editor; a later one, such as a
    // failed save, appears on m_errorLine with the editor still in view.
    const bool failed = !m_error.isEmpty() && !m_opened;
    m_spinner->setVisible(!m_body && !failed);
    m_failure->setVisible(failed);
    m_failure->setText(failed ? m_error : QString());
    setTextInk(m_failure, ThemeController::current().scheme.onSurface);
    m_done->setBusy(m_saving);
    if (!m_opened)
        m_done->setOnPressed({});
    if (!m_body)
        return;
    m_body->setVisible(!failed);
    m_panel->show(m_edit, m_length, m_saving);
    m_picture->texts()->setLocked(m_saving);
    m_progress->setVisible(m_saving);
    if (!m_saving)
        m_status->hide();
    m_errorLine->setVisible(m_opened && !m_error.isEmpty());
    m_errorLine->setText(m_error);
    setTextInk(m_errorLine, ThemeController::current().scheme.error);
    m_picture->setPlaying(m_player && m_player->isPlaying());
}

} // namespace norvo
