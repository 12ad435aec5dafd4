#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "norvo_ui/dialogs/norvo_dialog_frame.h"
#include "norvo_ui/dialogs/norvo_dialogs.h"
#include "norvo_ui/dialogs/norvo_menu.h"
#include "norvo_ui/dialogs/norvo_menu_sheet.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"

namespace norvo::test {
namespace {

// Every modal drawn in both brightnesses: each picture is written for a
// person to look at, and its panel must show the theme's own surface.
class DialogsGalleryTest : public DialogFixture
{
protected:
    struct Shot
    {
        const char* name;
        std::function<QCoro::Task<void>(QWidget* page)> open;
        QColor (*surface)(const ColorScheme&);
    };
};

TEST_F(DialogsGalleryTest, EveryModalPaintsTheThemeSurfaceInLightAndDark)
{
    const QString folder = QStringLiteral("/tmp/norvo_dialogs");
    QDir().mkpath(folder);
    const Shot shots[] = {
        {"confirm",
         [](QWidget* p) -> QCoro::Task<void> { co_await norvoConfirm(p, QStringLiteral("Delete holiday.mp4 forever?")); },
         [](const ColorScheme& s) { return s.surfaceContainerHigh; }},
        {"ask_text_error",
         [](QWidget* p) -> QCoro::Task<void> {
             AskTextOptions o;
             o.label = QStringLiteral("Name");
             o.hint = QStringLiteral("New name");
             o.initial = QStringLiteral("report.txt");
             o.selectTo = 6;
             o.validate = [](const QString& t) -> std::optional<QString> {
                 if (t.contains(QLatin1Char('/')))
                     return QStringLiteral("A name cannot contain /.");
                 return std::nullopt;
             };
             co_await askText(p, QStringLiteral("Rename"), QStringLiteral("Rename report.txt"), o);
         },
         [](const ColorScheme& s) { return s.surfaceContainerHigh; }},
        {"dialog_icon_three_actions",
         [](QWidget* p) -> QCoro::Task<void> {
             NorvoDialogOptions o;
             o.icon = QStringLiteral("photo_library");
             o.title = QStringLiteral("Allow access to photos");
             o.content = [] {
                 return NorvoDialogFrame::textContent(QStringLiteral(
                     "The Photo Filer needs your photos to show them one at a time. Nothing leaves this computer."));
             };
             NorvoDialogButton a, b, c;
             a.label = QStringLiteral("Allow");
             a.look = NorvoDialogButton::Look::filled;
             a.value = 1;
             b.label = QStringLiteral("Open settings");
             b.look = NorvoDialogButton::Look::outlined;
             b.value = 2;
             c.label = QStringLiteral("Not now");
             c.value = 3;
             o.actions = {a, b, c};
             co_await norvoDialog(p, o);
         },
         [](const ColorScheme& s) { return s.surfaceContainerHigh; }},
        {"menu_sheet",
         [](QWidget* p) -> QCoro::Task<void> {
             const ColorScheme s = ThemeController::current().scheme;
             std::vector<NorvoMenuItem> items{
                 {QStringLiteral("content_copy"), s.primary, QStringLiteral("Copy"), std::nullopt, 1, false},
                 {QStringLiteral("drive_file_move"), s.tertiary, QStringLiteral("Move"),
                  QStringLiteral("Into another folder"), 2, false},
                 {QStringLiteral("delete"), s.primary, QStringLiteral("Delete"),
                  QStringLiteral("Moves it to the Trash"), 3, true},
             };
             co_await showNorvoMenuSheet(p, items, QStringLiteral("holiday.mp4"));
         },
         [](const ColorScheme& s) { return s.surfaceContainerLow; }},
        {"menu",
         [](QWidget* p) -> QCoro::Task<void> {
             const QColor primary = ThemeController::current().scheme.primary;
             const QRect anchor(p->mapToGlobal(QPoint(740, 8)), QSize(40, 40));
             co_await norvoMenu(p, anchor,
                                {norvoIconMenuItem(0, QStringLiteral("help"), QStringLiteral("Show hints"), primary),
                                 norvoIconMenuItem(1, QStringLiteral("sort_by_alpha"), QStringLiteral("Sort by name"), primary)});
         },
         [](const ColorScheme& s) { return s.surfaceContainerLow; }},
    };
    // Something to see through the barrier.
    page->setAutoFillBackground(true);
    for (const bool dark : {false, true}) {
        setDark(dark);
        // The switch cross-fades from a photograph of the old look; wait it out.
        ASSERT_TRUE(waitUntil([&] { return window()->findChildren<QWidget*>(QStringLiteral("norvoThemeFade")).isEmpty(); }));
        for (const Shot& shot : shots) {
            SCOPED_TRACE(std::string(shot.name) + (dark ? " dark" : " light"));
            auto running = start(shot.open(page));
            ASSERT_NE(waitForOverlay(), nullptr);
            if (std::string(shot.name) == "ask_text_error") {
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("a/b"));
                ASSERT_TRUE(waitUntil([&] {
                    const auto* error =
                        overlay()->findChild<QLabel*>(QStringLiteral("norvoFieldError"));
                    return error && error->isVisible();
                }));
            }
            // The layouts the opening (and the error line) asked for have run.
            ASSERT_TRUE(handlePosted());
            const QImage image = window()->grab().toImage();
            image.save(QStringLiteral("%1/%2_%3.png").arg(folder, QLatin1String(shot.name),
                                                         dark ? QStringLiteral("dark") : QStringLiteral("light")));
            const QRect panel = overlay()->panel()->geometry();
            const qreal ratio = image.devicePixelRatio();
            const QColor seen = image.pixelColor(QPoint(panel.center().x(), panel.top() + 3) * ratio);
            EXPECT_EQ(seen.rgb(), shot.surface(ThemeController::current().scheme).rgb());
            overlay()->dismiss();
            ASSERT_TRUE(waitUntil([&] { return running->done; }));
            ASSERT_TRUE(waitUntil([&] { return navigator->routes().size() == 1; }));
        }
    }
}

} // namespace
} // namespace norvo::test
