// Renders the hints overlay over a sample page, wide and narrow, light and
// dark, to PNG files for a look by eye: hints_gallery [output folder].

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/hints/hints_overlay.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace {

using namespace norvo;

// Looks the colour up at each paint, so the background follows whichever theme is active when the
// window is drawn.
class Surface : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ThemeController::current().scheme.surface);
    }
};

// Unlike the page background, the icon's colour is read once, when the button is made. The theme
// therefore has to be set before the page is built, or the icons keep the colours of the previous
// one.
QToolButton* iconButton(const QString& icon, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setIcon(IconFont::icon(icon, ThemeController::current().scheme.onSurfaceVariant, 24));
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 40);
    b->setAutoRaise(true);
    b->setToolTip(tip);
    return b;
}

// Builds a page with a toolbar, a row of actions, a list and a tab row, so hints are needed near
// the top edge, close together and near the bottom. It is returned without a parent, for the
// navigator to take.
QWidget* samplePage()
{
    auto* page = new Surface;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->addWidget(iconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), page));
    bar->addWidget(iconButton(QStringLiteral("arrow_forward"), QStringLiteral("Forward"), page));
    auto* search = new QLineEdit(page);
    search->setPlaceholderText(QStringLiteral("Search this folder"));
    search->setToolTip(QStringLiteral("Search this folder by name"));
    // Lets the row shrink: five 40-wide buttons, 16 of margins and 60 for the field make 276,
    // which leaves 84 for the gaps in the narrowest window of 360.
    search->setMinimumWidth(60);
    bar->addWidget(search, 1);
    bar->addWidget(
        iconButton(QStringLiteral("sort"), QStringLiteral("Sort by name, date or size"), page));
    bar->addWidget(
        iconButton(QStringLiteral("visibility"), QStringLiteral("Show hidden files"), page));
    bar->addWidget(iconButton(QStringLiteral("help"), QStringLiteral("Show hints"), page));
    column->addLayout(bar);

    auto* tools = new QHBoxLayout;
    tools->setContentsMargins(8, 0, 8, 0);
    // Six neighbours with tooltips from one word to a whole phrase, so bubbles of different
    // lengths have to share the space around one row.
    const std::pair<const char*, const char*> actions[] = {
        {"create_new_folder", "New folder"},
        {"drive_file_rename_outline", "Rename the selected item"},
        {"content_copy", "Copy the selected items"},
        {"drive_file_move", "Move the selected items to another folder"},
        {"share", "Share"},
        {"delete", "Move the selected items to the Trash"},
    };
    for (const auto& [icon, tip] : actions)
        tools->addWidget(iconButton(QString::fromLatin1(icon), QString::fromLatin1(tip), page));
    // Takes up the spare width, which keeps the buttons packed at the left.
    tools->addStretch(1);
    column->addLayout(tools);

    auto* list = new QLabel(QStringLiteral("Documents\nPictures\nMusic\nVideos"), page);
    list->setMargin(16);
    list->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // The stretch gives the list all spare height, which pushes the tab row to the bottom edge.
    column->addWidget(list, 1);

    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(8, 8, 8, 8);
    const std::pair<const char*, const char*> tabItems[] = {
        {"folder", "Files: browse the drives and folders"},
        {"photo_library", "Photo Filer: sort photos one at a time"},
        {"delete", "Trash: items deleted in the last week"},
    };
    for (const auto& [icon, tip] : tabItems) {
        // A stretch on both sides of each button spreads the tabs over the width, with gaps
        // between neighbours twice as wide as those at the ends.
        tabs->addStretch(1);
        tabs->addWidget(iconButton(QString::fromLatin1(icon), QString::fromLatin1(tip), page));
        tabs->addStretch(1);
    }
    column->addLayout(tabs);
    return page;
}

// The order matters: the theme is set first because the icons take their colour while the page is
// built, and the overlay comes after the window has been sized, shown and given its events, so the
// controls have their final places when hints are laid out.
void render(const QString& folder, QSize size, bool dark)
{
    ThemeController::active()->setDarkForTesting(dark);
    QApplication::processEvents();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* navigator = new Navigator(&window);
    layout->addWidget(navigator);
    QWidget* page = nullptr;
    navigator->pushPage([&page] { return page = samplePage(); });
    window.resize(size);
    window.show();
    QApplication::processEvents();
    auto shown = HintsOverlay::show(page);
    QApplication::processEvents();
    // For 1280 by 720 in dark this ends in hints_1280x720_dark.png, so each combination of size
    // and theme gets a file of its own and a second run replaces it.
    const QString name = QStringLiteral("%1/hints_%2x%3_%4.png")
                             .arg(folder)
                             .arg(size.width())
                             .arg(size.height())
                             .arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    window.grab().save(name);
    std::printf("%s\n", qPrintable(name));
    // The page is popped and events run while the window still exists; the window is a local and
    // takes its children with it on return.
    navigator->pop();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    // Cleared before the theme controller is made, so the caller's environment does not carry a
    // value into the pictures.
    qunsetenv("NORVO_THEME");
    // Qt picks its platform when the application object is constructed, so this must come first. A
    // platform the caller has set is kept, which allows a run on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString built =
        QStringLiteral(NORVO_TEST_BUILD_DIR "/data/assets/fonts/material-symbols-outlined.woff2");
    // Prefers the font file in the build folder and falls back to the one in the source tree. It
    // is loaded before the first page is made, since the buttons ask for icons as they are built.
    IconFont::load(
        QFileInfo::exists(built)
            ? built
            : QStringLiteral(NORVO_TEST_SOURCE_DIR
                             "/node_modules/material-symbols/material-symbols-outlined.woff2"));
    // Has the application as its parent but is also a local declared after it, so it is destroyed
    // first and takes itself off the parent's list of children.
    ThemeController theme(nullptr, &app);
    theme.apply(app);
    // The render step handles pending events but waits for no timer, so an animation could be
    // caught halfway by the grab.
    ModalOverlay::setAnimationsEnabled(false);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/norvo_hints");
    QDir().mkpath(folder);
    // Two themes by three sizes give six pictures.
    for (const bool dark : {false, true}) {
        render(folder, QSize(1280, 720), dark);
        render(folder, QSize(400, 720), dark);
        // Too small for every bubble: badges and the leftover box show.
        render(folder, QSize(360, 320), dark);
    }
    return 0;
}
