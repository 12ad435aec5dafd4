#pragma once

#include <memory>
#include <optional>

#include <QMetaType>
#include <QRectF>
#include <QWidget>

#include <QCoroTask>

#include "norvo_video_editor/services/crop_box.h"
#include "norvo_video_editor/services/video_edit.h"

class QAbstractButton;
class QToolButton;

namespace norvo {

class NorvoBarConfirm;
class ShapedPicture;
class VideoPlayer;

namespace video_edit {

/** @brief The crop page's answer: a box, or none to remove the crop. */
struct CropAnswer
{
    std::optional<QRectF> rect;
};

/** @brief Shades what lies outside the crop box and takes the drags that move and size it. */
class CropOverlay : public QWidget
{
    Q_OBJECT
public:
    explicit CropOverlay(QRectF box, QWidget* parent = nullptr);

    QRectF box() const { return m_box; }

Q_SIGNALS:
    void boxChanged(QRectF box);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRectF m_box;
    std::optional<CropGrip> m_grip;
    QPointF m_last;
};

/**
 * @brief A black page where the user draws the crop box over the playing
 * picture, already mirrored and turned; the player is the editor's.
 */
class VideoCropPage : public QWidget
{
    Q_OBJECT
public:
    VideoCropPage(std::shared_ptr<VideoPlayer> player, double videoAspect, int tagDegrees,
                  VideoShape shape, QWidget* parent = nullptr);
    ~VideoCropPage() override;

    CropOverlay* overlay() const { return m_overlay; }
    ShapedPicture* picture() const { return m_picture; }

    // Pushes the page above `context` and completes with its answer; none
    // for "Cancel" or back.
    static QCoro::Task<std::optional<CropAnswer>> ask(QWidget* context,
                                                     std::shared_ptr<VideoPlayer> player,
                                                     double videoAspect, int tagDegrees,
                                                     VideoShape shape);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void close(const QVariant& answer);
    void playPause();
    void refresh();
    void layOutPicture();

    std::shared_ptr<VideoPlayer> m_player;
    double m_aspect;
    int m_listener = -1;
    bool m_hadCrop;
    QWidget* m_area;
    ShapedPicture* m_picture;
    CropOverlay* m_overlay;
    QToolButton* m_play;
};

} // namespace video_edit
} // namespace norvo

Q_DECLARE_METATYPE(norvo::video_edit::CropAnswer)
