// Renders the settings page, the time picker and the Photo Filer tab in both
// brightnesses to PNG files, for a look by eye:
// files_settings_sample <output folder> [icon font file]
#include <QApplication>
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

void settle(int ms = 100)
{
    QTest::qWait(ms);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    if (argc > 2)
        IconFont::load(QString::fromLocal8Bit(argv[2]));
    QTemporaryDir support;
    PlatformFolders::setRootForTesting(support.path());
    NorvoMotion::setEnabledForTesting(false);

    ThemeController controller(nullptr, nullptr);
    controller.apply(app);
    PhotoFiler filer;
    FilesSettings settings(Preferences::instance());
    for (const Brightness b : {Brightness::light, Brightness::dark}) {
        controller.setBrightness(b);
        const QString name = b == Brightness::light ? QStringLiteral("light") : QStringLiteral("dark");

        Navigator navigator;
        navigator.resize(720, 900);
        navigator.pushPage([&filer] { return new PhotoFilerTab(filer); });
        navigator.show();
        settle();
        navigator.grab().save(out + QStringLiteral("/filer_tab_") + name + QStringLiteral(".png"));

        navigator.pushPage([&filer, &settings] { return new StorageSettingsPage(filer, settings); });
        auto* page = qobject_cast<StorageSettingsPage*>(navigator.top()->widget());
        settle();
        for (const char* key : {StorageSettingsPage::kFilesCard, StorageSettingsPage::kFilerCard,
                                StorageSettingsPage::kTrashCard}) {
            NorvoFoldCard* card = page->card(QString::fromLatin1(key));
            if (!card->isOpen())
                QTest::mouseClick(card->panel()->header(), Qt::LeftButton);
        }
        settle(300);
        navigator.grab().save(out + QStringLiteral("/settings_") + name + QStringLiteral(".png"));

        auto picking = pickTimeOfDay(page, QTime(20, 0));
        settle(300);
        navigator.grab().save(out + QStringLiteral("/time_picker_") + name + QStringLiteral(".png"));
        navigator.pop();
        settle();
    }
    return 0;
}
