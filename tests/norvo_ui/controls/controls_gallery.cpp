// Renders every small control of the kit in both brightnesses to PNG files,
// for a look by eye: controls_gallery [output folder, default /tmp/norvo_gallery]
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "controls_support.h"
#include "norvo_ui/controls/group_digits.h"
#include "norvo_ui/controls/neon_icon.h"
#include "norvo_ui/controls/norvo_badge.h"
#include "norvo_ui/controls/norvo_bevel.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/controls/norvo_filter_chip.h"
#include "norvo_ui/controls/norvo_fold_arrow.h"
#include "norvo_ui/controls/norvo_fold_card.h"
#include "norvo_ui/controls/norvo_icon_circle.h"
#include "norvo_ui/controls/norvo_panel.h"
#include "norvo_ui/controls/norvo_pane_divider.h"
#include "norvo_ui/controls/norvo_pulse.h"
#include "norvo_ui/controls/norvo_text.h"
#include "norvo_ui/controls/norvo_toggle_chip.h"
#include "norvo_ui/controls/norvo_tool_button.h"
#include "norvo_ui/controls/pop_button.h"
#include "norvo_ui/theme/theme_controller.h"

using namespace norvo;

namespace {

// Returns a label without a parent; the layout or card it is put into takes it over. Word wrap
// lets long text grow in height instead of widening its column.
QLabel* body(const QString& text)
{
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

// Builds a new tree of controls on each call, without a parent. It has to run after the brightness
// is set, because the caption's colour is read once here and then fixed in its palette. Each kind
// of control gets a grid row, with strips that span both columns at the top and the cards side by
// side below.
QWidget* gallery()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);

    auto* row = new QHBoxLayout;
    row->addWidget(new NeonIcon(QStringLiteral("folder"), 24));
    row->addWidget(new NeonIcon(QStringLiteral("sort"), 18));
    row->addWidget(new NorvoBadge(QStringLiteral("photo_library")));
    auto* alerted = new NorvoBadge(QStringLiteral("delete"));
    alerted->setAlertDot(true);
    row->addWidget(alerted);
    row->addWidget(new NorvoFoldArrow(false));
    row->addWidget(new NorvoFoldArrow(true));
    // This QColor constructor takes an RGB value and ignores the alpha byte, so the colour is
    // opaque.
    row->addWidget(new NorvoIconCircle(QStringLiteral("image"), QColor(0xFF4CAF50), 40));
    row->addWidget(new NorvoIconCircle(QStringLiteral("movie"), QColor(0xFFFFC107), 40));
    row->addWidget(new NorvoBusyDot);
    // The stretch at the end takes up the spare width, so the controls keep their own size and
    // stay at the left. The two strips below do the same.
    row->addStretch();
    grid->addLayout(row, 0, 0, 1, 2);

    auto* chips = new QHBoxLayout;
    // The same chip on and off, side by side, so that only the state differs.
    chips->addWidget(new NorvoToggleChip(QStringLiteral("Left Pane"), QStringLiteral("vertical_split"), true));
    chips->addWidget(new NorvoToggleChip(QStringLiteral("Left Pane"), QStringLiteral("vertical_split"), false));
    chips->addWidget(new NorvoFilterChip(QStringLiteral("sort"), QStringLiteral("Name")));
    chips->addWidget(new NorvoToolButton(QStringLiteral("create_new_folder"), QStringLiteral("New")));
    auto* off = new NorvoToolButton(QStringLiteral("delete"), QStringLiteral("Delete"));
    off->setEnabled(false);
    chips->addWidget(off);
    chips->addWidget(new NorvoToolButton(QStringLiteral("drive_file_move"), QStringLiteral("Move to…")));
    chips->addStretch();
    grid->addLayout(chips, 1, 0, 1, 2);

    auto* pops = new QHBoxLayout;
    pops->addWidget(new PopButton(QStringLiteral("Start filing"), QStringLiteral("play_arrow")));
    pops->addWidget(new PopButton(QStringLiteral("Continue")));
    // The empty icon name gives a button with text only, and true makes it compact.
    pops->addWidget(new PopButton(QStringLiteral("Undo"), {}, true));
    auto* flat = new PopButton(QStringLiteral("Undo"), QStringLiteral("undo"), true);
    flat->setEnabled(false);
    pops->addWidget(flat);
    // The pulse wraps the button and is added in its place. A still picture catches just one
    // moment of it.
    pops->addWidget(new NorvoPulse(new PopButton(QStringLiteral("Sure"), {}, true), 1200));
    pops->addStretch();
    grid->addLayout(pops, 2, 0, 1, 2);

    auto* panes = new QHBoxLayout;
    // Both panes get a stretch of 1 and the divider none, so the panes share the width and the
    // divider keeps its own.
    auto* left = new NorvoBevel(body(QStringLiteral("Left pane\n\nC:\\Users\\me\n  Pictures\n  Videos")));
    panes->addWidget(left, 1);
    panes->addWidget(new NorvoPaneDivider);
    auto* caption = body(QStringLiteral("Caption text: ") + groupDigits(1234567) + QStringLiteral(" files"));
    // The look is worked out from the label itself, so the label must exist first. Font and colour
    // are then applied by hand.
    const TextLook look = NorvoText::captionOf(caption);
    caption->setFont(look.font);
    // A widget's palette cannot be changed in place, so a copy is altered and set back.
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, look.colour);
    caption->setPalette(palette);
    panes->addWidget(new NorvoBevel(caption), 1);
    // A layout has no fixed height of its own, so the panes go into a plain widget that holds them
    // at 170.
    auto* paneBox = new QWidget;
    paneBox->setLayout(panes);
    paneBox->setFixedHeight(170);
    grid->addWidget(paneBox, 3, 0, 1, 2);

    auto* open = new NorvoFoldCard(QStringLiteral("gallery.files"), QStringLiteral("folder"), QStringLiteral("Files"),
                                   body(QStringLiteral("Show hidden files, sorting and the folder tree live here.")), true);
    open->setSummary(QStringLiteral("Hidden files shown"));
    grid->addWidget(open, 4, 0);
    auto* closed = new NorvoFoldCard(QStringLiteral("gallery.trash"), QStringLiteral("delete"), QStringLiteral("Trash"),
                                     body(QStringLiteral("Items stay a week.")), false);
    // Longer than the header of a card half the page wide is likely to hold, so the picture shows
    // how the closed card deals with it.
    closed->setSummary(QStringLiteral("12 items waiting, 1.2 GB, kept for a week before they go for good"));
    grid->addWidget(closed, 4, 1);
    auto* alert = new NorvoPanel(QStringLiteral("lock"), QStringLiteral("Permissions"),
                                 body(QStringLiteral("Allow access to all files so the app can list your drives.")));
    alert->setAlert(true);
    alert->setSummary(QStringLiteral("Access to files is missing: the app cannot list or move anything until it is given"));
    alert->setOpen(true);
    grid->addWidget(alert, 5, 0);
    // This panel is not opened here, unlike the one beside it, so the pair shows an alert in both
    // states. Its body is an empty label.
    auto* alertClosed = new NorvoPanel(QStringLiteral("photo_library"), QStringLiteral("Photo Filer"), body({}));
    alertClosed->setAlert(true);
    alertClosed->setSummary(QStringLiteral("No photo library on this computer"));
    grid->addWidget(alertClosed, 5, 1);
    // Row 6 holds nothing and takes all the spare height, which keeps the rows above it together
    // at the top.
    grid->setRowStretch(6, 1);
    return page;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication is constructed, as the platform plugin is chosen there.
    // Offscreen lets the program run without a display, and a platform already set by the caller
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/norvo_gallery");
    // Creates missing parent folders as well, and a folder that already exists is fine.
    QDir().mkpath(out);
    // Loaded after the application object, which Qt needs before fonts can be used. Without the
    // symbols the pictures would be of little use, so the program ends with code 2 and writes
    // none.
    if (!test::loadSymbolFont())
        return 2;
    ThemeController controller(nullptr, nullptr);
    controller.apply(app);
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        // Set before gallery() builds its controls, so that colours read during building belong to
        // this brightness.
        controller.setBrightness(b);
        QWidget* content = gallery();
        test::Backdrop window(content, 0);
        window.resize(900, 760);
        window.show();
        // Lets pending layout and paint events run, so the picture shows the settled window.
        QApplication::processEvents();
        const QString name = b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");
        window.grab().save(out + QStringLiteral("/controls_") + name + QStringLiteral(".png"));
        window.setAttribute(Qt::WA_DontShowOnScreen);
        const qreal ratio = 2.0;
        // Twice the pixels in each direction: a window of 900 x 760 gets a pixmap of 1800 x 1520.
        // The device pixel ratio of 2 makes render() paint at the same logical size, so the
        // picture gets sharper rather than showing a larger area.
        QPixmap sharp(window.size() * ratio);
        sharp.setDevicePixelRatio(ratio);
        window.render(&sharp);
        sharp.save(out + QStringLiteral("/controls_") + name + QStringLiteral("@2x.png"));
    }
    return 0;
}
