/*
 * Stacks three child widgets in one area: the shaped picture, the play badge and the texts. The
 * box comes from the video's aspect and the current shape, so a new aspect, a new shape and a
 * resize each end in layOut(), which places all three again. The texts layer gets exactly the
 * picture's rectangle, because its positions are fractions of that box.
 */
#include "norvo_video_editor/ui/private/edit_picture.h"

#include <cmath>

#include <QPainter>

#include "norvo_ui/theme/icon_font.h"
#include "norvo_video_editor/ui/private/texts_layer.h"
#include "norvo_video_editor/ui/shaped_picture.h"

namespace norvo::video_edit {

namespace {

/** @brief The round play button shown over a paused picture; taps pass to the layer above. */
class PlayBadge : public QWidget
{
public:
    explicit PlayBadge(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(2 * EditPicture::kPlayRadius, 2 * EditPicture::kPlayRadius);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(std::round(255 * 0.54))));
        painter.drawEllipse(rect());
        const int s = EditPicture::kPlayIcon;
        painter.drawPixmap((width() - s) / 2, (height() - s) / 2,
                           IconFont::pixmap(QStringLiteral("play_arrow"), Qt::white, s,
                                            devicePixelRatioF()));
    }
};

} // namespace

EditPicture::EditPicture(std::shared_ptr<VideoPlayer> player, QWidget* parent)
    : QWidget(parent), m_picture(new ShapedPicture(std::move(player), {}, this)),
      m_play(new PlayBadge(this)), m_texts(new TextsLayer(this))
{
    m_picture->setObjectName(QStringLiteral("editPicture"));
    m_texts->setObjectName(QStringLiteral("editTexts"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void EditPicture::setVideoAspect(double aspect)
{
    // Zero, a negative value or NaN falls back to 16:9, so box() has a usable aspect.
    m_videoAspect = aspect > 0 ? aspect : 16.0 / 9.0;
    layOut();
}

void EditPicture::setShape(const VideoShape& shape)
{
    m_shape = shape;
    m_picture->setShape(shape);
    layOut();
}

void EditPicture::setPlaying(bool playing)
{
    m_play->setVisible(!playing);
}

QRect EditPicture::box() const
{
    return fitAspect(rect(), shownAspect(m_videoAspect, m_shape));
}

void EditPicture::resizeEvent(QResizeEvent*)
{
    layOut();
}

void EditPicture::layOut()
{
    const QRect b = box();
    m_picture->setGeometry(b);
    m_texts->setGeometry(b);
    // QRect::center() rounds down, hence the extra pixel: in a box 100 wide from 0 the centre is
    // 49, and 49 - 28 + 1 = 22 leaves 22 on both sides.
    m_play->move(b.center() - QPoint(m_play->width() / 2, m_play->height() / 2) + QPoint(1, 1));
    // The order of the raises matters: the texts end up above the badge and take the mouse.
    m_play->raise();
    m_texts->raise();
}

} // namespace norvo::video_edit
