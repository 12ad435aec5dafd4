#include "norvo_palen_files/main.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <norvo/startup_log.h>

#include "engine/engine.h"
#include "engine/engine_view.h"
#include "norvo_files/services/file_browser.h"
#include "norvo_media/ui/media_editors.h"
#include "norvo_media_library/desktop_media_library.h"
#include "norvo_media_library/phone_media_library.h"
#include "norvo_palen_files/app_editors.h"
#include "norvo_palen_files/app_scroll_behavior.h"
#include "norvo_palen_files/norvo_palen_files_app.h"
#include "norvo_palen_files/recycle_bin_library_trash.h"
#include "norvo_trash/services/trash.h"
#include "norvo_ui/hints/hints_overlay.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"

namespace norvo::palen {

namespace {

// Everything the toolkit needs before any plug-in, preference or folder is used.
void initialiseBinding(Engine& engine)
{
    QCoreApplication::setOrganizationName(QStringLiteral("Norvo"));
    QCoreApplication::setApplicationName(QStringLiteral("norvo_palen_files"));
    QGuiApplication::setApplicationDisplayName(QString::fromLatin1(NorvoPalenFilesApp::kTitle));
    // en-US only: dates, digits and the 12-hour clock read the same on every desktop.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    // The build unpacks the WOFF2 beforehand: decoding it here would hold the
    // first frame back by most of a second.
    QString iconFont = engine.assetPath(QStringLiteral("fonts/material-symbols-outlined.ttf"));
    if (!QFileInfo::exists(iconFont))
        iconFont = engine.assetPath(QStringLiteral("fonts/material-symbols-outlined.woff2"));
    if (!IconFont::load(iconFont))
        debugLog(QStringLiteral("icons"), QStringLiteral("cannot load ") + iconFont);
    startup::mark("icon font loaded");

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app) {
        auto* theme = new ThemeController(app);
        theme->apply(*app);
    }
    startup::mark("theme applied");
    AppScrollBehavior::install();
    HintsOverlay::install();
}

// The bins sit at the top of the roots the Files tab lists.
QCoro::Task<QStringList> fileBrowserRoots()
{
    QStringList paths;
    for (const FileRoot& root : co_await FileBrowser::roots())
        paths.append(root.path);
    co_return paths;
}

} // namespace

void main(Engine& engine)
{
    initialiseBinding(engine);
    RecycleBin::setRoots(fileBrowserRoots);
    NorvoMediaLibrary::install();
    // Photos deleted in the filer wait in the bin of their drive, as files
    // deleted in the Files tab do.
    if (auto* desktop = qobject_cast<DesktopMediaLibrary*>(&MediaLibrary::instance()))
        desktop->setTrash(std::make_shared<RecycleBinLibraryTrash>(RecycleBin::instance()));
    startup::mark("media library installed");
    // The viewer's Edit and the Files tab's "Edit video" and "Edit photo"
    // open these; the editors live as long as the process.
    static AppEditors editors;
    MediaEditors::install(&editors);
    if (qEnvironmentVariableIntValue("NORVO_LOG_ENTRY_ARGUMENTS") == 1) {
        // A diagnostic hook: the app itself takes no command-line options.
        const QJsonArray args = QJsonArray::fromStringList(engine.arguments());
        std::fprintf(stderr, "entry arguments: %s\n",
                     QJsonDocument(args).toJson(QJsonDocument::Compact).constData());
        std::fflush(stderr);
    }
    // Made inside the view it will fill: moving a finished tree there would
    // resolve the app style sheet for every one of its widgets once more.
    auto root = std::make_unique<NorvoPalenFilesApp>(engine.view());
    startup::mark("home page built");
    engine.runApp(std::move(root));
}

} // namespace norvo::palen
