/*
 * Asks for a mirror or a rotation in a dialog whose choices are live pictures of the result.
 * askMirror() and askTurns() build the choices, askShape() puts them in a dialog and waits, and a
 * tapped tile closes the dialog with its number. That number travels back as a QVariant and
 * becomes an optional: a value for a tile or the clear button, nullopt when the dialog was closed
 * without an answer.
 */
#include "norvo_video_editor/ui/private/shape_dialogs.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariant>

#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_dialogs.h"
#include "norvo_ui/theme/theme_controller.h"
#include "norvo_video_editor/ui/shaped_picture.h"

namespace norvo::video_edit {

namespace {

constexpr int kPreviewHeight = 140;
constexpr int kRound = 12;
constexpr int kLabelGap = 8;
constexpr int kTileGap = 8;

struct Choice
{
    QString label;
    int value;
    VideoShape shape;
};

/** @brief One choice of a shape dialog: the live picture as it would look, its label below; a tap answers. */
class ShapeTile : public QAbstractButton
{
public:
    // The aspect follows the choice's own turns, not the current ones, so each rotation tile is
    // laid out for the picture it previews. A crop is not counted in it.
    ShapeTile(const ShapeAsk& ask, const Choice& choice, QWidget* parent)
        : QAbstractButton(parent), m_aspect(turnedAspect(ask.videoAspect, choice.shape.turns)),
          m_picture(new ShapedPicture(ask.player, choice.shape, this))
    {
        setText(choice.label);
        setAccessibleName(QString(choice.label).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        m_picture->setTagDegrees(ask.tagDegrees);
        m_picture->setCornerRadius(kRound);
        // Without this the picture, a child covering most of the tile, would get the press and the
        // button would not be clicked.
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
        // Copied for the lambda, which runs long after the reference to the choice has ended.
        const int value = choice.value;
        connect(this, &QAbstractButton::clicked, this, [this, value] { closeNorvoRoute(this, value); });
    }

    ShapedPicture* picture() const { return m_picture; }

    QSize sizeHint() const override
    {
        // Wide pictures are held to 1.2 times the height: 16:9 asks for 168 pixels instead of 248,
        // while 9:16 asks for 78.
        return {int(kPreviewHeight * std::min(m_aspect, 1.2)), kPreviewHeight + kLabelGap + labelHeight()};
    }
    // The layout may squeeze a tile down to 60 pixels across; resizeEvent() then shrinks the
    // picture, and the height stays the same.
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        // 140 high at the turned aspect, narrower when the tile is; at the bottom of its room.
        const QRect fitted = fitAspect(QRect(0, 0, width(), kPreviewHeight), m_aspect);
        // bottom() is the last row inside the rectangle, hence the 1: a picture ending at row 96
        // moves down by 43 and ends at row 139, just above the label gap. Pictures of different
        // heights so share one base line.
        m_picture->setGeometry(fitted.translated(0, kPreviewHeight - fitted.bottom() - 1));
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (underMouse() || isDown()) {
            QColor hover = ThemeController::current().scheme.primary;
            hover.setAlphaF(isDown() ? 0.12 : 0.06);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(hover);
            painter.drawRoundedRect(rect(), kRound, kRound);
        }
        painter.setPen(ThemeController::current().scheme.onSurface);
        painter.drawText(QRect(0, kPreviewHeight + kLabelGap, width(), labelHeight()),
                         Qt::AlignHCenter | Qt::AlignTop, text());
    }

private:
    // Room for two lines, as each label has one line break; a longer label would be cut off from
    // the layout's point of view.
    int labelHeight() const { return 2 * fontMetrics().height(); }

    double m_aspect;
    ShapedPicture* m_picture;
};

QWidget* tileRow(const ShapeAsk& ask, const QList<Choice>& choices)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("shapeChoices"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTileGap);
    for (const Choice& choice : choices)
        layout->addWidget(new ShapeTile(ask, choice, row), 1);
    return row;
}

// The arguments are taken by value because the coroutine is suspended while the dialog is open,
// when references to a caller's locals could be gone.
QCoro::Task<std::optional<int>> askShape(QWidget* context, QString title, QList<Choice> choices,
                                         QString clearLabel, int clearValue, ShapeAsk ask)
{
    NorvoDialogOptions options;
    options.title = std::move(title);
    options.content = [ask, choices] { return tileRow(ask, choices); };
    NorvoDialogButton clear;
    clear.label = clearLabel;
    clear.value = clearValue;
    options.actions = {clear};
    QCoro::Task<QVariant> asking = norvoDialog(context, std::move(options));
    const QVariant answer = co_await std::move(asking);
    // An invalid answer means no choice was made. It must be told apart before toInt(), which
    // would turn it into 0, the same number "No rotation" gives.
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toInt();
}

} // namespace

QCoro::Task<std::optional<Mirror>> askMirror(QWidget* context, ShapeAsk ask)
{
    // Keeps the current turns and changes the mirror alone. The crop is left out, so the tile
    // shows the whole picture, which is what its aspect is worked out for.
    const auto with = [&](Mirror mirror) {
        VideoShape shape{mirror, ask.current.turns, std::nullopt};
        return shape;
    };
    const QList<Choice> choices{
        {QStringLiteral("Selfie\n(left to right)"), int(Mirror::selfie), with(Mirror::selfie)},
        {QStringLiteral("Vertical\n(top to bottom)"), int(Mirror::vertical), with(Mirror::vertical)},
    };
    QCoro::Task<std::optional<int>> asking =
        askShape(context, QStringLiteral("Mirror the video"), choices, QStringLiteral("No mirror"),
                 int(Mirror::none), ask);
    const std::optional<int> answer = co_await std::move(asking);
    if (!answer)
        co_return std::nullopt;
    // The cast is sound because the numbers offered above were all made from Mirror values.
    co_return Mirror(*answer);
}

QCoro::Task<std::optional<int>> askTurns(QWidget* context, ShapeAsk ask)
{
    const auto with = [&](int turns) {
        VideoShape shape{ask.current.mirror, turns, std::nullopt};
        return shape;
    };
    // The numbers are total quarter turns, not steps added to the current ones: three turns to the
    // right look like one to the left, so "Left" is 3. The current mirror is kept in every
    // preview.
    const QList<Choice> choices{
        {QStringLiteral("Right\n(90°)"), 1, with(1)},
        {QStringLiteral("Upside down\n(180°)"), 2, with(2)},
        {QStringLiteral("Left\n(90°)"), 3, with(3)},
    };
    QCoro::Task<std::optional<int>> asking = askShape(
        context, QStringLiteral("Rotate the video"), choices, QStringLiteral("No rotation"), 0, ask);
    co_return co_await std::move(asking);
}

} // namespace norvo::video_edit
