/*
 * Takes one editor through its main view and five sub-editors, first light and then dark, saves a
 * picture of the window for each screen and checks two pixels of it: one at the stage's edge, one
 * in the top bar. The same editor serves both rounds, so a sub-editor is left through Cancel to
 * keep its change out of the pictures after it. The stroke, by contrast, is applied before the
 * loop and stays in the photo.
 */
#include <QDir>
#include <QImage>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "image_editor/ui/editor_look.h"
#include "image_editor/ui/editor_top_bar.h"
#include "image_editor/ui/photo_canvas.h"
#include "norvo_ui/theme/theme_controller.h"
#include "support/run_sync.h"

namespace image_editor::test {
namespace {

// Every screen in both brightnesses, written for a person to look at: the
// stage stays dark, the bars take the theme's own surface.
class ImageEditorGalleryTest : public EditorFixture
{
};

TEST_F(ImageEditorGalleryTest, EveryScreenHasADarkStageAndThemedBarsInLightAndDark)
{
    const QString folder = QStringLiteral("/tmp/norvo_image_editor");
    QDir().mkpath(folder);
    const ImageEditorConfigs configs =
        answeringText(QStringLiteral("Summer 2024"), QColor(0xD6, 0x7F, 0xE6));
    openQuarters(configs);
    // A stroke so the main view shows painting too.
    click("Paint");
    drag(viewAt({0.1, 0.2}), viewAt({0.4, 0.3}), 12);
    click("Apply");

    struct Shot
    {
        const char* name;
        const char* editor; // none: the main view
        // An empty function is skipped, and the screen is pictured just as it opens.
        std::function<void(ImageEditorGalleryTest&)> then;
    };
    const Shot shots[] = {
        {"main", nullptr, {}},
        {"text", "Text", [](ImageEditorGalleryTest& t) { t.click(QStringLiteral("Add text")); }},
        {"crop", "Crop and rotate",
         [](ImageEditorGalleryTest& t) {
             // Pulls the bottom-right grip in to 85 % of the width and 80 % of the height, so the
             // crop box is visibly smaller than the photo.
             t.drag(t.viewAt({1, 1}), t.viewAt({0.85, 0.8}));
         }},
        {"paint", "Paint", {}},
        {"tune", "Tune",
         [](ImageEditorGalleryTest& t) { t.slider(QStringLiteral("Warmth"))->setValue(45); }},
        {"filter", "Filter", [](ImageEditorGalleryTest& t) { t.click(QStringLiteral("Sepia")); }},
    };
    for (bool dark : {false, true}) {
        setDark(dark);
        // The switch cross-fades from a photograph of the old look; wait it out.
        ASSERT_TRUE(norvo::test::waitUntil([&] {
            return window()->findChildren<QWidget*>(QStringLiteral("norvoThemeFade")).isEmpty();
        }));
        // Read after the switch, so the bar colour expected below belongs to the brightness just
        // set.
        const norvo::Theme theme = norvo::ThemeController::current();
        for (const Shot& shot : shots) {
            SCOPED_TRACE(std::string(shot.name) + (dark ? " dark" : " light"));
            if (shot.editor)
                click(QString::fromLatin1(shot.editor));
            if (shot.then)
                shot.then(*this);
            ASSERT_TRUE(norvo::test::handlePosted());
            const QImage picture = window()->grab().toImage();
            picture.save(folder +
                         QStringLiteral("/%1_%2.png")
                             .arg(QString::fromLatin1(shot.name),
                                  dark ? QStringLiteral("dark") : QStringLiteral("light")));
            // Three pixels in from the left at half height should be bare canvas beside the photo.
            // The point is mapped because the picture shows the whole window.
            const QPoint stageCorner = canvas()->mapTo(window(), QPoint(3, canvas()->height() / 2));
            EXPECT_EQ(picture.pixelColor(stageCorner), look::canvasColour());
            auto* bar = editor()->findChild<EditorTopBar*>();
            const QPoint barPoint = bar->mapTo(window(), QPoint(bar->width() / 2, 3));
            EXPECT_EQ(picture.pixelColor(barPoint), look::barColour(theme));
            // The next shot clicks a button of the main view, so the sub-editor has to be left
            // first.
            if (shot.editor)
                click(QStringLiteral("Cancel"));
        }
    }
}

} // namespace
} // namespace image_editor::test
