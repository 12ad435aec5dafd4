// Renders the settings page, the time picker and the Photo Filer tab in both
// brightnesses to PNG files, for a look by eye:
// files_settings_sample <output folder> [icon font file]
#include <functional>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/photo_filer_tab.h"
#include "norvo_files/services/files_settings.h"
#include "norvo_palen_files/storage_settings_page.h"
#include "norvo_ui/controls/norvo_fold_card.h"
#include "norvo_ui/controls/norvo_motion.h"
#include "norvo_ui/controls/norvo_panel.h"
#include "norvo_ui/controls/norvo_panel_header.h"
#include "norvo_ui/controls/time_of_day_picker.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/platform_folders.h"
#include "platform/preferences.h"

using namespace norvo;

namespace {

// Runs events until what the next picture should show is there (the events
// after it, layouts and first frames, too); false when it never came.
bool settle(const std::function<bool()>& shown)
{
    const QDeadlineTimer deadline(5000);
    // The condition is tested before the deadline, so something already shown costs no waiting.
    while (!shown()) {
        if (deadline.hasExpired())
            return false;
        // Works in short turns of about 10 ms, so that the condition and the deadline are looked
        // at again in between.
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    QApplication::processEvents();
    return true;
}

// The kind alone is not enough: a route can be on top before its widget is visible, and a picture
// taken then would miss it.
bool topIs(const Navigator& navigator, Route::Kind kind)
{
    const Route* top = navigator.top();
    return top && top->kind() == kind && top->widget() && top->widget()->isVisible();
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, which picks its platform plug-in when it is constructed. A
    // value set from outside is kept, so the pages can also be watched on a real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    if (argc > 2)
        IconFont::load(QString::fromLocal8Bit(argv[2]));
    // Redirects the app's folders to a temporary one before the filer and the preferences are
    // made, so they don't start from the user's own state. The folder is removed when main ends.
    QTemporaryDir support;
    PlatformFolders::setRootForTesting(support.path());
    // Without motion, a page or card stands in its final place as soon as it is shown, and no
    // picture catches it halfway.
    NorvoMotion::setEnabledForTesting(false);

    ThemeController controller(nullptr, nullptr);
    controller.apply(app);
    // The filer and the settings live outside the loop because the pages of both rounds hold on to
    // them; they outlast each round's navigator.
    PhotoFiler filer;
    FilesSettings settings(Preferences::instance());
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        controller.setBrightness(b);
        const QString name = b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");

        // A fresh navigator per brightness builds its pages under the new theme and goes away with
        // them at the end of the round.
        Navigator navigator;
        navigator.resize(720, 900);
        navigator.pushPage([&filer] { return new PhotoFilerTab(filer); });
        navigator.show();
        if (!settle([&] { return topIs(navigator, Route::Kind::page); }))
            return 1;
        navigator.grab().save(out + QStringLiteral("/filer_tab_") + name + QStringLiteral(".png"));

        navigator.pushPage([&filer, &settings] { return new StorageSettingsPage(filer, settings); });
        auto* page = qobject_cast<StorageSettingsPage*>(navigator.top()->widget());
        // The null check comes first, since the lambda and the card loop below use the page
        // without asking again.
        if (!page || !settle([&] { return page->isVisible(); }))
            return 1;
        for (const char* key : {StorageSettingsPage::kFilesCard, StorageSettingsPage::kFilerCard,
                                StorageSettingsPage::kTrashCard}) {
            NorvoFoldCard* card = page->card(QString::fromLatin1(key));
            // A click on the header toggles the card, so one that is open already is left alone;
            // clicking it would close it.
            if (!card->isOpen())
                QTest::mouseClick(card->panel()->header(), Qt::LeftButton);
        }
        // Waits until all three cards report open, so the picture shows their contents; a single
        // closed card keeps the wait going.
        const bool allOpen = settle([page] {
            for (const char* key :
                 {StorageSettingsPage::kFilesCard, StorageSettingsPage::kFilerCard,
                  StorageSettingsPage::kTrashCard})
                if (!page->card(QString::fromLatin1(key))->isOpen())
                    return false;
            return true;
        });
        if (!allOpen)
            return 1;
        navigator.grab().save(out + QStringLiteral("/settings_") + name + QStringLiteral(".png"));

        // The task is held and not awaited, because the dialog needs the events that settle runs.
        // 20:00 is the time it opens with.
        auto picking = pickTimeOfDay(page, QTime(20, 0));
        if (!settle([&] { return topIs(navigator, Route::Kind::dialog); }))
            return 1;
        navigator.grab().save(out + QStringLiteral("/time_picker_") + name + QStringLiteral(".png"));
        // Closes the picker without a choice, then waits for the settings page to be on top again
        // before the navigator is destroyed.
        navigator.pop();
        if (!settle([&] { return topIs(navigator, Route::Kind::page); }))
            return 1;
    }
    return 0;
}
