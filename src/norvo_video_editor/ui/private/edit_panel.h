#pragma once

#include <QColor>
#include <QScrollArea>

#include "norvo_video_editor/services/video_edit.h"

class QLabel;
class QSlider;
class QToolButton;

namespace norvo {

class ElidedLabel;

namespace video_edit {

class EditSwitch;
class EditTool;
class RangeSlider;

/**
 * @brief The editor's tools under the picture: the trim range, the text,
 * song and shape tools, the captions and song rows, and the sound switches.
 * It shows the page's choices and tells the page what the user asks for.
 */
class EditPanel : public QScrollArea
{
    Q_OBJECT
public:
    explicit EditPanel(QWidget* parent = nullptr);

    // Shows the choices; everything is disabled while `saving`.
    void show(const VideoEdit& edit, qint64 lengthMs, bool saving);

    RangeSlider* rangeSlider() const { return m_range; }
    EditTool* addTextTool() const { return m_addText; }
    EditTool* songTool() const { return m_song; }
    EditTool* mirrorTool() const { return m_mirror; }
    EditTool* turnTool() const { return m_turn; }
    EditTool* cropTool() const { return m_crop; }
    EditSwitch* muteSwitch() const { return m_mute; }
    EditSwitch* keepSoundSwitch() const { return m_keepSound; }
    QSlider* volumeSlider() const { return m_volume; }
    QToolButton* removeSongButton() const { return m_removeSong; }
    QToolButton* noCaptionsButton() const { return m_noCaptions; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void rangeMoved(double start, double end, bool startMoved);
    void rangeReleased();
    void addText();
    void pickSong();
    void removeSong();
    void chooseMirror();
    void chooseTurn();
    void chooseCrop();
    void dropCaptions();
    void muteToggled(bool mute);
    void keepSoundToggled(bool keep);
    void volumeMoved(double volume);
    void volumeReleased();

private:
    QWidget* m_content;
    QLabel* m_trimTimes;
    RangeSlider* m_range;
    EditTool* m_addText;
    EditTool* m_song;
    EditTool* m_mirror;
    EditTool* m_turn;
    EditTool* m_crop;
    QWidget* m_captionsRow;
    QLabel* m_captionsText;
    QToolButton* m_noCaptions;
    QLabel* m_textsHint;
    QWidget* m_songRows;
    ElidedLabel* m_songName;
    QToolButton* m_removeSong;
    QSlider* m_volume;
    QWidget* m_keepSoundRow;
    EditSwitch* m_keepSound;
    QLabel* m_muteTitle;
    EditSwitch* m_mute;
    // The ink the icons were last drawn in.
    QColor m_iconInk;
};

} // namespace video_edit
} // namespace norvo
