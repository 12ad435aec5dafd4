/*
 * Builds the scrolling panel of editing tools and mirrors a VideoEdit in it. Control goes one way
 * round: user input leaves through the connections made in the constructor, and show() writes the
 * resulting edit back into the widgets. The panel keeps no copy of the edit, so it displays what
 * the last show() was given, apart from input that has not been answered yet. The connections are
 * chosen so that refreshing the widgets in show() does not come back as user input.
 */
#include "norvo_video_editor/ui/private/edit_panel.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "norvo_ui/controls/elided_label.h"
#include "norvo_ui/dialogs/text_ink.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "norvo_video_editor/ui/private/edit_controls.h"

namespace norvo::video_edit {

namespace {

constexpr int kSide = 16;
constexpr int kGap = 8;
constexpr int kIconSize = 22;
constexpr int kVolumeSteps = 100;
constexpr char kIconProperty[] = "editIcon";
constexpr int kCloseIconSize = 20;

// The label is a little larger than its picture and has a fixed size, so the texts beside the
// icons line up from row to row.
QLabel* iconLabel(const QString& icon, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Named, so that the panel can draw it again in another ink.
    label->setProperty(kIconProperty, icon);
    label->setPixmap(IconFont::pixmap(icon, ThemeController::current().scheme.onSurfaceVariant,
                                      kIconSize, parent->devicePixelRatioF()));
    label->setFixedSize(kIconSize + 4, kIconSize + 4);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The button has no text, so the tooltip doubles as the name a screen reader announces.
QToolButton* closeButton(const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setIcon(IconFont::icon(QStringLiteral("close"),
                                   ThemeController::current().scheme.onSurfaceVariant, kCloseIconSize));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* small(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    // show() finds these labels by this name to change their ink while saving, so the two strings
    // must match.
    label->setObjectName(QStringLiteral("smallPrint"));
    label->setWordWrap(true);
    QFont font = label->font();
    // A QFont is sized either in pixels or in points, and pixelSize() is -1 for the latter, so the
    // unit in use is the one scaled. A font of 14 pixels becomes 11.9, rounded to 12.
    if (font.pixelSize() > 0)
        font.setPixelSize(std::max(1, int(std::round(font.pixelSize() * 0.85))));
    else
        font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    setTextInk(label, ThemeController::current().scheme.onSurfaceVariant);
    return label;
}

// A row of tools sharing its width equally, 8 apart, all as high as the tallest.
QWidget* toolRow(const QList<EditTool*>& tools, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    // The equal stretch shares out the width, so tools with short and long labels come out alike.
    for (EditTool* tool : tools)
        layout->addWidget(tool, 1);
    return row;
}

// An icon, a title and a switch at the end.
QWidget* switchRow(const QString& icon, QLabel* title, EditSwitch* toggle, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Adding the title and the switch to the layout also makes them children of the row, whatever
    // parent they were created with. Hiding the row therefore hides all of it.
    layout->addWidget(iconLabel(icon, row));
    title->setWordWrap(true);
    layout->addWidget(title, 1);
    layout->addWidget(toggle);
    return row;
}

QString mirrorLabel(Mirror mirror)
{
    switch (mirror) {
    case Mirror::selfie:
        return QStringLiteral("Mirror: Selfie");
    case Mirror::vertical:
        return QStringLiteral("Mirror: Vertical");
    case Mirror::none:
        break;
    }
    return QStringLiteral("Mirror");
}

// Masked to 0 to 3 as in shapeChain, so the label and the filter agree: 5 turns read as Right,
// like 1.
QString turnLabel(int turns)
{
    switch (turns & 3) {
    case 1:
        return QStringLiteral("Rotate: Right");
    case 2:
        return QStringLiteral("Rotate: 180°");
    case 3:
        return QStringLiteral("Rotate: Left");
    default:
        return QStringLiteral("Rotate");
    }
}

} // namespace

// Members are initialised in the order the class declares them, not in the order written here. The
// content widget and the two row widgets serve as parents in this list, so they must be declared
// before what they hold.
EditPanel::EditPanel(QWidget* parent)
    : QScrollArea(parent), m_content(new QWidget), m_trimTimes(new QLabel(m_content)),
      m_range(new RangeSlider(m_content)),
      m_addText(new EditTool(QStringLiteral("title"), QStringLiteral("Add text"), m_content)),
      m_song(new EditTool(QStringLiteral("music_note"), QStringLiteral("Add a song"), m_content)),
      m_mirror(new EditTool(QStringLiteral("flip"), QStringLiteral("Mirror"), m_content)),
      m_turn(new EditTool(QStringLiteral("rotate_right"), QStringLiteral("Rotate"), m_content)),
      m_crop(new EditTool(QStringLiteral("crop"), QStringLiteral("Crop"), m_content)),
      m_captionsRow(new QWidget(m_content)), m_captionsText(new QLabel(m_captionsRow)),
      m_noCaptions(closeButton(QStringLiteral("No captions"), m_captionsRow)),
      m_textsHint(small(QStringLiteral("Drag the words to move them; tap them to change or remove them."),
                        m_content)),
      m_songRows(new QWidget(m_content)), m_songName(new ElidedLabel(m_songRows)),
      m_removeSong(closeButton(QStringLiteral("Remove the song"), m_songRows)),
      m_volume(new QSlider(Qt::Horizontal, m_songRows)), m_keepSoundRow(nullptr),
      m_keepSound(new EditSwitch(m_songRows)), m_muteTitle(new QLabel(m_content)),
      m_mute(new EditSwitch(m_content))
{
    setObjectName(QStringLiteral("editPanel"));
    // The content takes the width of the viewport. With the horizontal bar off, long labels wrap
    // instead of running out of sight, and just the height scrolls.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_content);
    // Has to follow setWidget, because QScrollArea switches the background filling of its widget
    // on there. With both fills off, what lies behind the panel shows through.
    m_content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);

    m_range->setObjectName(QStringLiteral("trimRange"));
    m_addText->setObjectName(QStringLiteral("addTextTool"));
    m_song->setObjectName(QStringLiteral("songTool"));
    m_mirror->setObjectName(QStringLiteral("mirrorTool"));
    m_turn->setObjectName(QStringLiteral("turnTool"));
    m_crop->setObjectName(QStringLiteral("cropTool"));
    m_noCaptions->setObjectName(QStringLiteral("noCaptions"));
    m_removeSong->setObjectName(QStringLiteral("removeSong"));
    m_volume->setObjectName(QStringLiteral("songVolume"));
    m_keepSound->setObjectName(QStringLiteral("keepSound"));
    m_mute->setObjectName(QStringLiteral("mute"));
    m_songName->setObjectName(QStringLiteral("songName"));
    m_captionsText->setObjectName(QStringLiteral("captionsText"));

    // 1. Trim and its times.
    auto* trimLine = new QHBoxLayout;
    auto* trim = new QLabel(QStringLiteral("Trim"), m_content);
    QFont labelFont = trim->font();
    labelFont.setWeight(QFont::Medium);
    trim->setFont(labelFont);
    trimLine->addWidget(trim);
    trimLine->addStretch(1);
    m_trimTimes->setObjectName(QStringLiteral("trimTimes"));
    trimLine->addWidget(m_trimTimes);

    // 5. Timed captions.
    auto* captions = new QHBoxLayout(m_captionsRow);
    captions->setContentsMargins(0, 0, 0, 0);
    captions->addWidget(iconLabel(QStringLiteral("closed_caption"), m_captionsRow));
    m_captionsText->setWordWrap(true);
    captions->addWidget(m_captionsText, 1);
    captions->addWidget(m_noCaptions);

    // 7. The song.
    auto* songColumn = new QVBoxLayout(m_songRows);
    songColumn->setContentsMargins(0, 0, 0, 0);
    songColumn->setSpacing(4);
    auto* songLine = new QHBoxLayout;
    songLine->addWidget(iconLabel(QStringLiteral("music_note"), m_songRows));
    auto* songText = new QVBoxLayout;
    songText->setSpacing(0);
    m_songName->setZeroWidthHint(true);
    songText->addWidget(m_songName);
    songText->addWidget(small(QStringLiteral("Plays from its start, cut where the video ends"), m_songRows));
    songLine->addLayout(songText, 1);
    songLine->addWidget(m_removeSong);
    songColumn->addLayout(songLine);
    auto* volumeLine = new QHBoxLayout;
    volumeLine->addWidget(iconLabel(QStringLiteral("volume_up"), m_songRows));
    volumeLine->addWidget(new QLabel(QStringLiteral("Song volume"), m_songRows));
    // The slider runs from 10 to 100, which stands for a volume of 0.1 to 1. Its lowest step is
    // therefore quiet, not silent; dropping the sound is left to other controls.
    m_volume->setRange(kVolumeSteps / 10, kVolumeSteps);
    m_volume->setAccessibleName(QStringLiteral("Song volume"));
    volumeLine->addWidget(m_volume, 1);
    songColumn->addLayout(volumeLine);
    // Built here and not in the initialiser list, because switchRow puts together widgets that
    // exist by now. As a child of the song rows it disappears with them, whatever its own
    // visibility says.
    m_keepSoundRow = switchRow(QStringLiteral("graphic_eq"),
                               new QLabel(QStringLiteral("Keep the video's own sound under the song")),
                               m_keepSound, m_songRows);
    songColumn->addWidget(m_keepSoundRow);

    // The order of these calls is the order on screen. The stretch at the end takes up spare
    // height, so the rows stay together at the top.
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(kSide, kGap, kSide, kSide);
    column->setSpacing(kGap);
    column->addLayout(trimLine);
    column->addWidget(m_range);
    column->addWidget(toolRow({m_addText, m_song}, m_content));
    column->addWidget(toolRow({m_mirror, m_turn, m_crop}, m_content));
    column->addWidget(m_captionsRow);
    column->addWidget(m_textsHint);
    column->addWidget(m_songRows);
    column->addWidget(switchRow(QStringLiteral("volume_off"), m_muteTitle, m_mute, m_content));
    column->addStretch(1);

    // Input is handed on under the panel's own names; nothing here alters an edit.
    connect(m_range, &RangeSlider::moved, this, &EditPanel::rangeMoved);
    connect(m_range, &RangeSlider::released, this, &EditPanel::rangeReleased);
    connect(m_addText, &QAbstractButton::clicked, this, &EditPanel::addText);
    connect(m_song, &QAbstractButton::clicked, this, &EditPanel::pickSong);
    connect(m_removeSong, &QAbstractButton::clicked, this, &EditPanel::removeSong);
    connect(m_mirror, &QAbstractButton::clicked, this, &EditPanel::chooseMirror);
    connect(m_turn, &QAbstractButton::clicked, this, &EditPanel::chooseTurn);
    connect(m_crop, &QAbstractButton::clicked, this, &EditPanel::chooseCrop);
    connect(m_noCaptions, &QAbstractButton::clicked, this, &EditPanel::dropCaptions);
    // clicked is used and not toggled, because setChecked() in show() emits toggled but not
    // clicked. A refresh thus does not report a choice the user did not make.
    connect(m_mute, &QAbstractButton::clicked, this, &EditPanel::muteToggled);
    connect(m_keepSound, &QAbstractButton::clicked, this, &EditPanel::keepSoundToggled);
    // valueChanged also fires for the setValue() in show(), so the check lets through just the
    // changes made while the handle is held. A position of 55 is sent as 0.55.
    connect(m_volume, &QSlider::valueChanged, this, [this](int value) {
        if (m_volume->isSliderDown())
            Q_EMIT volumeMoved(double(value) / kVolumeSteps);
    });
    connect(m_volume, &QSlider::sliderReleased, this, &EditPanel::volumeReleased);
}

QSize EditPanel::sizeHint() const
{
    // Asks for the full size of the content, so a parent with enough room can show the panel
    // without scrolling.
    return {m_content->sizeHint().width(), m_content->sizeHint().height()};
}

// Brings every control in line with the edit, and is meant to be called again after each change.
// `saving` greys out the content while the values stay readable.
void EditPanel::show(const VideoEdit& edit, qint64 lengthMs, bool saving)
{
    m_trimTimes->setText(editClock(edit.start) + QStringLiteral(" – ") + editClock(edit.end));
    m_range->setLength(double(lengthMs));
    m_range->setRange(edit.start, edit.end);
    m_song->setLabel(edit.song ? QStringLiteral("Change song") : QStringLiteral("Add a song"));
    m_mirror->setLabel(mirrorLabel(edit.shape.mirror));
    m_turn->setLabel(turnLabel(edit.shape.turns));
    m_crop->setLabel(edit.shape.crop ? QStringLiteral("Crop: change") : QStringLiteral("Crop"));

    // Tests whether a list is set, not whether it has lines, so an empty list still shows the row,
    // with "0 lines".
    m_captionsRow->setVisible(edit.spoken.has_value());
    if (edit.spoken) {
        const qsizetype count = edit.spoken->size();
        m_captionsText->setText(QStringLiteral("Captions go on when you tap Done (%1 %2).")
                                    .arg(count)
                                    .arg(count == 1 ? QStringLiteral("line") : QStringLiteral("lines")));
    }
    m_textsHint->setVisible(!edit.texts.isEmpty());
    m_songRows->setVisible(edit.song.has_value());
    m_songName->setText(edit.songName);
    // While the handle is held the pointer decides, and writing a value back could pull it away.
    // Rounding matters because 0.29 * 100 comes out just under 29 and would be cut to 28.
    if (!m_volume->isSliderDown())
        m_volume->setValue(int(std::round(edit.songVolume * kVolumeSteps)));
    // With the video's own sound removed there is nothing to keep under the song, so the question
    // is hidden. The switch is still set below and is right when the row returns.
    m_keepSoundRow->setVisible(!edit.mute);
    m_keepSound->setChecked(edit.keepSound);
    m_muteTitle->setText(edit.song ? QStringLiteral("Remove the video's own sound")
                                   : QStringLiteral("Remove the sound"));
    m_mute->setChecked(edit.mute);
    // Disabling the content disables everything in it at once. The scroll bar belongs to the
    // scroll area, so the panel can still be scrolled while saving.
    m_content->setEnabled(!saving);
    // A label with an ink of its own does not dim by itself with its row.
    const ColorScheme scheme = ThemeController::current().scheme;
    QColor dimmed = scheme.onSurface;
    dimmed.setAlphaF(0.38);
    for (QLabel* label : m_content->findChildren<QLabel*>(QStringLiteral("smallPrint")))
        setTextInk(label, saving ? dimmed : scheme.onSurfaceVariant);
    // Icons are pictures in one ink: they neither dim with their row nor
    // follow the theme by themselves.
    const QColor iconInk = saving ? dimmed : scheme.onSurfaceVariant;
    // The icons are drawn again when the ink differs from the last one used, which covers both the
    // start and end of saving and a change of theme. Other refreshes skip the work.
    if (iconInk != m_iconInk) {
        m_iconInk = iconInk;
        for (QLabel* label : m_content->findChildren<QLabel*>()) {
            // Labels without the property give an empty string and are passed over; otherwise a
            // text label would have its words replaced by a picture.
            const QString icon = label->property(kIconProperty).toString();
            if (!icon.isEmpty())
                label->setPixmap(IconFont::pixmap(icon, iconInk, kIconSize, devicePixelRatioF()));
        }
        // These are buttons, not labels, so the search above does not reach them.
        for (QToolButton* button : {m_noCaptions, m_removeSong})
            button->setIcon(IconFont::icon(QStringLiteral("close"), iconInk, kCloseIconSize));
    }
    // Rows may have appeared or gone and labels may wrap differently, which changes the hint taken
    // from the content. The parent's layout has to be told to ask for it again.
    updateGeometry();
}

} // namespace norvo::video_edit
