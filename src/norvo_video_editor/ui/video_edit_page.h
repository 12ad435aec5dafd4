#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "norvo_video_editor/services/edit_maker.h"
#include "norvo_video_editor/services/video_edit.h"

class QLabel;
class QProgressBar;

namespace norvo {

class AudioPlayer;
class NorvoAppBar;
class NorvoBarConfirm;
class NorvoBusyDot;
class ShapedPicture;
class VideoJob;
class VideoPlayer;
class VideoScrubber;

namespace video_edit {
class EditPanel;
class EditPicture;
} // namespace video_edit

// Opens the video editor above `context` on the video at `path`. Completes
// with the path of the new video, `path` itself when nothing was changed,
// or none when the user went back. The source file is never changed.
QCoro::Task<std::optional<QString>> editVideo(QWidget* context, QString path);

/**
 * @brief The video editor: one video, its time range, texts, a song, the
 * sound, a mirror, a turn and a crop, kept as a draft while the user works
 * and made into a new MP4 by Done.
 */
class VideoEditPage : public QWidget
{
    Q_OBJECT
public:
    explicit VideoEditPage(QString path, QWidget* parent = nullptr);
    ~VideoEditPage() override;

    const QString& path() const { return m_path; }

    // What the page shows, for whoever looks at it from outside.
    bool isOpen() const { return m_opened; }
    bool isSaving() const { return m_saving; }
    QString errorText() const { return m_error; }
    const VideoEdit& edit() const { return m_edit; }
    qint64 lengthMs() const { return m_length; }
    VideoPlayer* player() const { return m_player.get(); }
    ShapedPicture* picture() const;
    video_edit::EditPanel* panel() const { return m_panel; }
    NorvoBarConfirm* doneButton() const { return m_done; }
    QProgressBar* progressBar() const { return m_progress; }
    QLabel* statusLabel() const { return m_status; }

Q_SIGNALS:
    // The video is open and its draft read: the tools work from now on.
    void opened();
    // FFmpeg's look at the file arrived: its turn tag and frame time are known.
    void probed();
    // Opening failed; the page shows only the reason.
    void failed();
    // A Done run ended with an error shown on the page.
    void saveFailed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> _open();
    // Takes the choices of the video's draft record, clamped to `length`.
    void _loadDraft(const std::optional<QJsonObject>& record, qint64 length);
    void _keepDraft();
    void _tick();
    void _playPause();
    QCoro::Task<void> _playSong(qint64 fromMs);
    QCoro::Task<void> _addText();
    QCoro::Task<void> _changeText(int index);
    QCoro::Task<void> _pickSong();
    void _removeSong();
    QCoro::Task<void> _chooseMirror();
    QCoro::Task<void> _chooseTurn();
    QCoro::Task<void> _chooseCrop();
    QCoro::Task<void> _save();
    std::optional<QByteArray> _wordsPicture() const;
    QCoro::Task<bool> _mayLeave();

    void pauseAll();
    void stopSong();
    void seekBy(qint64 ms);
    void refresh();
    void finish(const QString& result);
    void setShape(const VideoShape& shape);
    // A mirror or turn the user chose; keeps the crop only when neither changed.
    void takeShape(VideoShape shape);
    // The picture's aspect and turn tag from the player's size and the probe.
    void takeVideoSize();

    QString m_path;
    std::shared_ptr<VideoPlayer> m_player;
    // The file starts loading before the page builds its bar, so that the
    // decoder is at work meanwhile; _open takes it over.
    std::optional<QCoro::Task<bool>> m_loading;
    std::unique_ptr<AudioPlayer> m_songPlayer;
    std::optional<QString> m_songOpened;
    int m_listener = -1;
    int m_frameListener = -1;
    QSize m_shownSize;
    qint64 m_length = 0;
    double m_videoAspect = 16.0 / 9.0;
    int m_tagDegrees = 0;
    double m_frameMs = 1000.0 / 30;
    bool m_opened = false;
    bool m_saving = false;
    bool m_guarded = false;
    QString m_error;
    VideoEdit m_edit;
    std::unique_ptr<VideoJob> m_job;

    NorvoAppBar* m_bar;
    NorvoBarConfirm* m_done;
    NorvoBusyDot* m_spinner;
    QLabel* m_failure;
    QWidget* m_body = nullptr;
    video_edit::EditPicture* m_picture = nullptr;
    VideoScrubber* m_scrubber = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_errorLine = nullptr;
    video_edit::EditPanel* m_panel = nullptr;
};

} // namespace norvo
