// Renders the bars in both brightnesses to PNG files, for a look by eye:
// norvo_bars_sample <output folder> [icon font file]
#include <cstdio>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "norvo_ui/bars/bar_search_field.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/bars/norvo_bar_confirm.h"
#include "norvo_ui/bars/norvo_bottom_bar.h"
#include "norvo_ui/bars/notification_banner.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/bars/notification_countdown.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

using namespace norvo;

namespace {

// Stands in for the app's back/forward pair, which lives above the kit.
QWidget* fakeNavButtons()
{
    // Two 40-pixel buttons without margins or spacing make the pair 80 pixels wide. It is returned
    // without a parent.
    auto* pair = new QWidget;
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (const char* icon : {"arrow_back", "arrow_forward"}) {
        auto* button =
            NorvoAppBar::iconButton(QString::fromLatin1(icon), QStringLiteral("nav"), pair);
        button->setFixedSize(40, 40);
        row->addWidget(button);
    }
    return pair;
}

QWidget* framed(QWidget* inner, int width)
{
    // A fixed width holds against the layout, so a 360-pixel bar stays narrow inside the 720-pixel
    // window.
    inner->setFixedWidth(width);
    return inner;
}

// Stacks one example of each bar state in a single window. The widgets added to the column become
// children of the window, so the caller only has to delete the window.
QWidget* sample()
{
    auto* window = new QWidget;
    window->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 80, 0, 16);
    column->setSpacing(16);

    auto* plain = new NorvoAppBar(QStringLiteral("Files"));
    plain->addAction(
        NorvoAppBar::iconButton(QStringLiteral("settings"), QStringLiteral("Settings")));
    column->addWidget(framed(plain, 720));

    auto* withSearch = new NorvoAppBar(QStringLiteral("Files"));
    auto* search = new BarSearchField(QStringLiteral("Search this folder"));
    withSearch->setMiddle(search);
    withSearch->addAction(
        NorvoAppBar::iconButton(QStringLiteral("settings"), QStringLiteral("Settings")));
    column->addWidget(framed(withSearch, 720));

    auto* typed = new NorvoAppBar(QStringLiteral("Files"));
    auto* typedSearch = new BarSearchField(QStringLiteral("Search this folder"));
    // Text set from code is enough to bring up the clear button, so this bar shows the filled
    // state next to the empty one above.
    typedSearch->setText(QStringLiteral("holiday"));
    typed->setMiddle(typedSearch);
    typed->addAction(
        NorvoAppBar::iconButton(QStringLiteral("settings"), QStringLiteral("Settings")));
    column->addWidget(framed(typed, 720));

    // The same load as the first case of BarFitTest: 360 wide with a search field and four icons,
    // which sends Show hints into the More menu.
    auto* narrow = new NorvoAppBar(QStringLiteral("Files"));
    narrow->setMiddle(new BarSearchField(QStringLiteral("Search this folder")));
    for (const char* icon : {"settings", "create_new_folder", "sort", "refresh"})
        narrow->addAction(
            NorvoAppBar::iconButton(QString::fromLatin1(icon), QString::fromLatin1(icon)));
    column->addWidget(framed(narrow, 360));

    // The long title competes with four confirm buttons for 720 pixels, which shows how it is cut.
    auto* editing =
        new NorvoAppBar(QStringLiteral("Edit video with a very long title that will not fit"));
    editing->addAction(new NorvoBarConfirm(QStringLiteral("Done"), [] {}));
    auto* busy = new NorvoBarConfirm(QStringLiteral("OK"), [] {});
    busy->setBusy(true);
    editing->addAction(busy);
    auto* strong = new NorvoBarConfirm(QStringLiteral("Done"), [] {});
    strong->setStrong(true);
    editing->addAction(strong);
    // No callback is passed here, unlike the three confirms before it, so the picture also covers
    // a confirm without an operation.
    editing->addAction(new NorvoBarConfirm(QStringLiteral("Save")));
    column->addWidget(framed(editing, 720));

    auto* tabs =
        new NorvoBottomBar({{QStringLiteral("folder"), QStringLiteral("Files")},
                            {QStringLiteral("photo_library"), QStringLiteral("Photo Filer")},
                            {QStringLiteral("delete"), QStringLiteral("Trash")}},
                           0);
    column->addWidget(framed(tabs, 720));
    // Takes up the spare height, so the bars keep their own heights at the top.
    column->addStretch(1);
    window->resize(720, 600);
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to happen before QApplication is constructed, because the platform plugin is chosen
    // there. Offscreen lets the program run without a display; a value already set by the user
    // wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    if (argc > 2)
        IconFont::load(QString::fromLocal8Bit(argv[2]));
    // Motion is switched off before any widget is shown, so that a picture does not catch a
    // transition halfway.
    NorvoMotion::setEnabledForTesting(false);
    // Set before the first bar is built and kept for both rounds of the loop.
    NorvoAppBar::setNavButtonsFactory(fakeNavButtons);
    ThemeController controller(nullptr, nullptr);
    controller.apply(app);
    // Each round sets the brightness first and then builds its widgets anew. It writes two
    // pictures, for example bars_light.png and bars_more_light.png.
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        controller.setBrightness(b);
        const QString name =
            b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");

        QWidget* window = sample();
        window->show();
        NotificationBar::show(window, QStringLiteral("Moved 3 items to the Trash."),
                              NotificationAction{[] {}});
        // Paused at 1.5 s left: 2.7 s less five ticks of 0.25 s.
        for (int i = 0; i < 5; ++i)
            NotificationBar::current()->countdown()->tick();
        // Paused only after the ticks: 2700 - 5 x 250 = 1450 ms are left, and they must not run
        // down while events are handled for the picture.
        NotificationBar::current()->countdown()->setPaused(true);
        QApplication::processEvents();
        window->grab().save(out + QStringLiteral("/bars_") + name + QStringLiteral(".png"));
        // Goes before the delete, while the window the notification was shown for still exists.
        NotificationBar::dismissCurrent();
        // The window has no parent, so nothing else would delete it before the next round.
        delete window;

        // The "More" menu of a narrow bar, as it opens over its page.
        Navigator navigator;
        // By the sums in BarFitTest, 300 - 96 - 8 = 196 is less than the 240 that three icons and
        // two bar actions need. After the icons and More, 196 - 144 - 48 = 4 is left, so both bar
        // actions go into the menu.
        navigator.resize(300, 300);
        NorvoAppBar* bar = nullptr;
        // The builder hands the bar out through the captured reference. The pointer starts as null
        // so that the code below can tell whether the page was built.
        navigator.pushPage([&bar] {
            auto* page = new QWidget;
            auto* col = new QVBoxLayout(page);
            col->setContentsMargins(0, 0, 0, 0);
            bar = new NorvoAppBar(QStringLiteral("Photos"), page);
            bar->addBarAction({QStringLiteral("sort"), QStringLiteral("Sort by"), [] {}});
            for (int i = 0; i < 3; ++i)
                bar->addAction(
                    NorvoAppBar::iconButton(QStringLiteral("grid_view"), QStringLiteral("Grid")));
            col->addWidget(bar);
            col->addStretch(1);
            return page;
        });
        navigator.show();
        QApplication::processEvents();
        // Without a bar or a More button nothing is clicked; the wait below then runs out and the
        // program returns 1.
        if (bar && bar->moreButton())
            QTest::mouseClick(bar->moreButton(), Qt::LeftButton);
        // The menu opens over the page on the stack; its layout follows in
        // the events after that.
        const QDeadlineTimer deadline(5000);
        // The route can be on top before its widget exists or is visible, so the kind alone is not
        // enough.
        const auto menuShown = [&navigator] {
            const Route* top = navigator.top();
            return top && top->kind() == Route::Kind::popupMenu && top->widget() &&
                   top->widget()->isVisible();
        };
        // Events are handled in short turns of about 10 ms, with a new check after each, until the
        // menu is visible or the 5 seconds are up.
        while (!menuShown() && !deadline.hasExpired())
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        // The loop ends in either case, so the condition is asked once more. A failure here leaves
        // the pictures already saved in place.
        if (!menuShown()) {
            std::fprintf(stderr, "the More menu did not open\n");
            return 1;
        }
        QApplication::processEvents();
        // Grabbing the navigator and not the page puts the page and the menu over it into one
        // picture.
        navigator.grab().save(out + QStringLiteral("/bars_more_") + name + QStringLiteral(".png"));
    }
    return 0;
}
