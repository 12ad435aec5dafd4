/*
 * Lets the user choose a crop on the uncropped, live picture and hands the choice back to the
 * caller of ask(). The overlay keeps the box as fractions of the picture, so both widgets must
 * have the same geometry; layOutPicture() sees to that whenever the area changes size. The player
 * is shared with the caller: the page listens to it for the play button and lets go of it when
 * destroyed. OK answers with the box, "Remove crop" with an answer that has no box, and Cancel
 * with an invalid QVariant.
 */
#include "norvo_video_editor/ui/private/video_crop_page.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <norvo/services/video_player.h>

#include "norvo_media/ui/video_scrubber.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/bars/norvo_bar_confirm.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "norvo_video_editor/ui/shaped_picture.h"

namespace norvo::video_edit {

namespace {

constexpr int kMargin = 16;
constexpr qreal kCornerLength = 18;
constexpr int kPlaySize = 32;

QString onDarkSheet()
{
    return QStringLiteral(
        "QPushButton { color: white; background: transparent; border: 1.5px solid "
        "rgba(255,255,255,0.7); border-radius: 14px; padding: 6px 16px; }"
        "QPushButton:disabled { color: rgba(255,255,255,0.38); border-color: rgba(255,255,255,0.24); }"
        "QPushButton:hover { background: rgba(255,255,255,0.08); }");
}

QPushButton* onDark(const QString& icon, const QString& label, QWidget* parent)
{
    auto* button = new QPushButton(label, parent);
    button->setStyleSheet(onDarkSheet());
    button->setIcon(IconFont::icon(icon, Qt::white, 18));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

CropOverlay::CropOverlay(QRectF box, QWidget* parent) : QWidget(parent), m_box(box)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::SizeAllCursor);
}

void CropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole = rect();
    // From fractions to pixels: a left edge of 0.25 in a width of 400 is drawn at 100.
    const QRectF box(m_box.left() * width(), m_box.top() * height(), m_box.width() * width(),
                     m_box.height() * height());
    QPainterPath shade;
    // With the odd-even rule the inside of the box lies in both rectangles and counts as outside,
    // so only the part to be cut away is darkened.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(whole);
    shade.addRect(box);
    painter.fillPath(shade, QColor(0, 0, 0, int(std::round(255 * 0.54))));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawRect(box);
    // The square caps reach half a pen width past each end, so the two strokes of a corner meet
    // without a notch.
    painter.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::SquareCap));
    const qreal l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    const qreal k = kCornerLength;
    painter.drawLine(QPointF(l, t), QPointF(l + k, t));
    painter.drawLine(QPointF(l, t), QPointF(l, t + k));
    painter.drawLine(QPointF(r, t), QPointF(r - k, t));
    painter.drawLine(QPointF(r, t), QPointF(r, t + k));
    painter.drawLine(QPointF(l, b), QPointF(l + k, b));
    painter.drawLine(QPointF(l, b), QPointF(l, b - k));
    painter.drawLine(QPointF(r, b), QPointF(r - k, b));
    painter.drawLine(QPointF(r, b), QPointF(r, b - k));
}

void CropOverlay::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The grip is settled once, at the press, and holds until the release, so a drag that starts
    // on one part of the box does not switch to another on the way.
    m_grip = CropBox::gripAt(m_box, event->position(), size());
    m_last = event->position();
}

void CropOverlay::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_grip)
        return;
    // Works in steps from the last event, with the overlay's size passed along to relate pixels to
    // the box's fractions.
    const QRectF moved = CropBox::dragged(m_box, *m_grip, event->position() - m_last, size());
    // Moved on even when the box stays as it was. Otherwise the distance of a step without effect
    // would be counted again in the next one.
    m_last = event->position();
    if (moved == m_box)
        return;
    m_box = moved;
    update();
    Q_EMIT boxChanged(m_box);
}

void CropOverlay::mouseReleaseEvent(QMouseEvent*)
{
    m_grip.reset();
}

VideoCropPage::VideoCropPage(std::shared_ptr<VideoPlayer> player, double videoAspect,
                             int tagDegrees, VideoShape shape, QWidget* parent)
    : QWidget(parent), m_player(std::move(player)),
      m_aspect(turnedAspect(videoAspect, shape.turns)), m_hadCrop(shape.crop.has_value()),
      m_area(new QWidget(this))
{
    setObjectName(QStringLiteral("videoCropPage"));
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);

    // Read the old crop before the reset below: the overlay starts from it, or from a fresh box
    // when there is none, while the picture must be shown uncropped for the fractions to refer to
    // all of it.
    const QRectF start = shape.crop.value_or(CropBox::fresh());
    shape.crop.reset();
    m_picture = new ShapedPicture(m_player, shape, m_area);
    m_picture->setTagDegrees(tagDegrees);
    // Created after the picture under the same parent, so it lies on top and gets the mouse.
    m_overlay = new CropOverlay(start, m_area);
    m_overlay->setObjectName(QStringLiteral("cropOverlay"));

    auto* bar = new NorvoAppBar(QStringLiteral("Crop"), this);
    bar->setBackground(QColor(Qt::black));
    bar->setForeground(QColor(Qt::white));
    auto* ok = new NorvoBarConfirm(QStringLiteral("OK"), [this] {
        close(QVariant::fromValue(CropAnswer{m_overlay->box()}));
    });
    ok->setStrong(true);
    ok->setObjectName(QStringLiteral("cropOk"));
    bar->addAction(ok);

    auto* hint = new QLabel(QStringLiteral("Drag the box to move it, its corners to size it. Play or "
                                           "drag the line to see it over the whole video."),
                            this);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    hint->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.7); font-size: 12px;"));

    auto* scrubber = new VideoScrubber(m_player.get(), false, this);

    auto* remove = onDark(QStringLiteral("crop_free"), QStringLiteral("Remove crop"), this);
    remove->setObjectName(QStringLiteral("cropRemove"));
    // Offered just when the page was opened with a crop; a box drawn here and not yet confirmed is
    // dropped with Cancel.
    remove->setEnabled(m_hadCrop);
    // An empty CropAnswer is a real answer, "no crop", and differs from the invalid QVariant of
    // Cancel, which leaves ask() with nullopt.
    connect(remove, &QPushButton::clicked, this, [this] { close(QVariant::fromValue(CropAnswer{})); });
    auto* cancel = onDark(QStringLiteral("close"), QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cropCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { close(QVariant()); });
    m_play = new QToolButton(this);
    m_play->setObjectName(QStringLiteral("cropPlay"));
    m_play->setFixedSize(kPlaySize + 8, kPlaySize + 8);
    m_play->setIconSize(QSize(20, 20));
    m_play->setCursor(Qt::PointingHandCursor);
    connect(m_play, &QToolButton::clicked, this, &VideoCropPage::playPause);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(kMargin, 0, kMargin, 8);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    buttons->addWidget(m_play);
    buttons->addStretch(1);
    buttons->addWidget(cancel);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addWidget(m_area, 1);
    column->addWidget(hint);
    column->addWidget(scrubber);
    column->addLayout(buttons);

    // m_area is a plain QWidget, so its resizes are watched from here instead of in a subclass.
    // The picture and the overlay exist by now, as layOutPicture() needs them.
    m_area->installEventFilter(this);
    // The callback holds a bare `this`, so the destructor has to take it off again; the shared
    // player can live longer than the page.
    if (m_player)
        m_listener = m_player->addListener([this] { refresh(); });
    // Gives the button its first icon and colours, also when there is no player.
    refresh();
}

VideoCropPage::~VideoCropPage()
{
    if (m_player) {
        // The listener goes first, so that a change caused by the pause below cannot call
        // refresh() on a page that is being destroyed.
        m_player->removeListener(m_listener);
        m_player->pause();
    }
}

QCoro::Task<std::optional<CropAnswer>> VideoCropPage::ask(QWidget* context,
                                                         std::shared_ptr<VideoPlayer> player,
                                                         double videoAspect, int tagDegrees,
                                                         VideoShape shape)
{
    Navigator* navigator = topLevelNavigatorOf(context);
    // With no navigator there is nowhere to show the page, which the caller sees as a cancel.
    if (!navigator)
        co_return std::nullopt;
    // The builder copies its arguments, the shared pointer among them, so they do not depend on
    // this coroutine's frame.
    auto route = std::make_unique<Route>(
        Route::Kind::page,
        [=] { return new VideoCropPage(player, videoAspect, tagDegrees, shape); },
        Route::Settings{QStringLiteral("videoCrop"), {}});
    QCoro::Task<QVariant> waiting = navigator->pushAndWait(std::move(route));
    const QVariant answer = co_await std::move(waiting);
    // Cancel's invalid QVariant fails this test, as does a value of some unrelated type. "Remove
    // crop" passes it, so the caller gets a CropAnswer without a box rather than nullopt.
    if (!answer.canConvert<CropAnswer>())
        co_return std::nullopt;
    co_return answer.value<CropAnswer>();
}

void VideoCropPage::close(const QVariant& answer)
{
    closeNorvoRoute(this, answer);
}

void VideoCropPage::playPause()
{
    if (!m_player)
        return;
    // The icon is not touched here: the listener calls refresh(), which reads the state from the
    // player, so the button also follows changes made elsewhere.
    if (m_player->isPlaying())
        m_player->pause();
    else
        m_player->play();
}

// Runs once in the constructor and then at each call of the player's listener, and takes the
// theme's colours anew each time.
void VideoCropPage::refresh()
{
    const bool playing = m_player && m_player->isPlaying();
    const ColorScheme scheme = ThemeController::current().scheme;
    m_play->setIcon(IconFont::icon(playing ? QStringLiteral("pause") : QStringLiteral("play_arrow"),
                                   scheme.onPrimary, 20));
    m_play->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
    // The radius is half the button's fixed side of 40, so 20 pixels make it a circle.
    m_play->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: %2px; }")
                              .arg(scheme.primary.name())
                              .arg((kPlaySize + 8) / 2));
}

bool VideoCropPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_area && event->type() == QEvent::Resize)
        layOutPicture();
    // The resize is only observed; passing it on lets the area handle it as usual.
    return QWidget::eventFilter(watched, event);
}

void VideoCropPage::layOutPicture()
{
    // The margin leaves room around the picture for the thick corner strokes of neighbouring
    // layouts to stay apart from the page's edge: an area of 400 by 600 leaves 368 by 568 to fit
    // the aspect into.
    const QRect box = fitAspect(m_area->rect().adjusted(kMargin, kMargin, -kMargin, -kMargin), m_aspect);
    m_picture->setGeometry(box);
    m_overlay->setGeometry(box);
}

} // namespace norvo::video_edit
