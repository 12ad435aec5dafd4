/*
 * Drives the photo editor from the viewer with real clicks and checks the files that result. SetUp
 * writes a photo of four coloured quarters, loads it into the filer and opens the viewer on a
 * navigator; openEditor then presses Edit and waits for the editor page. One test leaves through
 * Done and expects one new file in Camera, the other leaves through Close and expects none. Both
 * compare the photo's bytes with those read before the viewer opened.
 */
#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "filer_fixture.h"
#include "norvo_filer/ui/filer_viewer_page.h"
#include "norvo_media/ui/media_editors.h"
#include "norvo_palen_files/app_editors.h"
#include "norvo_photo_editor/ui/photo_editor_page.h"
#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo::test {
namespace {

using namespace std::chrono_literals;

// The whole road of a photo edit: the viewer's Edit, the real photo editor,
// its Done or Close, and what lands in the library.
class AppEditorsTest : public FilerFixture
{
protected:
    void SetUp() override
    {
        FilerFixture::SetUp();
        ModalOverlay::setAnimationsEnabled(false);
        // Made when no controller is active yet, and parented to the application so that it
        // outlives this fixture and serves later tests.
        if (!ThemeController::active())
            (new ThemeController(nullptr, qApp))->apply(*qApp);
        // The installed pointer refers to a member of the fixture, so TearDown takes it out again
        // before that member is destroyed.
        MediaEditors::install(&editors);
        makeQuarters(dir.path(QStringLiteral("photo.jpg")), 640, 480);
        original = read(dir.path(QStringLiteral("photo.jpg")));
        runSync(filer.refresh());
        navigator.resize(1000, 700);
        // An empty page at the bottom gives the viewer a widget to be opened from, and is what
        // TearDown pops back to.
        navigator.pushPage([] { return new QWidget; });
        navigator.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigator));
        // The task is kept rather than waited for, because the test has to go on while the viewer
        // is open.
        opening = std::make_unique<QCoro::Task<void>>(FilerViewerPage::open(
            navigator.top()->widget(), itemOf(QStringLiteral("photo.jpg")), filer));
        // The lambda assigns viewer on each look; it stays null for as long as the top page is of
        // another type.
        ASSERT_TRUE(waitUntil([&] { return (viewer = qobject_cast<FilerViewerPage*>(navigator.top()->widget())); }));
    }

    void TearDown() override
    {
        while (navigator.canPop())
            navigator.pop();
        // Runs the pending deleteLater calls now, so popped pages are gone while the filer and the
        // editors they may use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MediaEditors::install(nullptr);
        FilerFixture::TearDown();
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        // A file that can't be opened reads as empty, so a lost photo shows up as a difference
        // from the original bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Presses the viewer's Edit and waits for the editor to have the photo open.
    PhotoEditorPage* openEditor()
    {
        QTest::mouseClick(viewer->editButton(), Qt::LeftButton);
        PhotoEditorPage* page = nullptr;
        // An enabled Done is part of the wait, since a click on a disabled button would do
        // nothing. After a timeout the result is what the last look found, null if the top page is
        // no photo editor.
        waitUntil([&] {
            page = qobject_cast<PhotoEditorPage*>(navigator.top()->widget());
            return page && page->isReady() && editorButton(page, QStringLiteral("Done"))
                   && editorButton(page, QStringLiteral("Done"))->isEnabled();
        }, 15s);
        return page;
    }

    static QAbstractButton* editorButton(PhotoEditorPage* page, const QString& name)
    {
        // The accessible name counts as well as the text, so a button that shows just an icon is
        // found too. Hidden buttons are passed over, as a user couldn't press them.
        for (auto* b : page->findChildren<QAbstractButton*>())
            if ((b->text() == name || b->accessibleName() == name) && b->isVisible())
                return b;
        return nullptr;
    }

    // Lists plain files by name; a Camera folder that doesn't exist yet gives an empty list.
    QStringList saved() const { return QDir(dir.path(QStringLiteral("Camera"))).entryList(QDir::Files); }

    palen::AppEditors editors;
    Navigator navigator;
    std::unique_ptr<QCoro::Task<void>> opening;
    FilerViewerPage* viewer = nullptr;
    QByteArray original;
};

TEST_F(AppEditorsTest, DoneInThePhotoEditorSavesANewPhotoAndTheOriginalStays)
{
    PhotoEditorPage* page = openEditor();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(viewer->isBusy());
    QTest::mouseClick(editorButton(page, QStringLiteral("Done")), Qt::LeftButton);

    EXPECT_EQ(waitForMessage(15s), QStringLiteral("Saved as a new copy. The original is as it was."));
    EXPECT_EQ(navigator.top()->widget(), viewer);
    EXPECT_FALSE(viewer->isBusy());
    const QStringList files = saved();
    ASSERT_EQ(files.size(), 1);
    const QImage copy(dir.path(QStringLiteral("Camera/")) + files.front());
    ASSERT_FALSE(copy.isNull());
    EXPECT_EQ(copy.size(), QSize(640, 480));
    // The same picture, quarter by quarter.
    EXPECT_TRUE(near(copy.pixelColor(160, 120), QColor(220, 30, 30)));
    // (480, 360) is the middle of the bottom right quarter of 640 x 480, as (160, 120) is of the
    // top left. The comparison is near rather than exact because JPEG shifts colours a little.
    EXPECT_TRUE(near(copy.pixelColor(480, 360), QColor(230, 230, 30)));
    EXPECT_EQ(read(dir.path(QStringLiteral("photo.jpg"))), original);
    // The test calls no refresh after Done, so the new copy has to reach the filer's list as part
    // of saving.
    EXPECT_TRUE(std::any_of(filer.items().begin(), filer.items().end(), [&](const LibraryItem& item) {
        return item.name() == files.front();
    }));
}

TEST_F(AppEditorsTest, ClosingTheEditorRightAwaySavesNothing)
{
    PhotoEditorPage* page = openEditor();
    ASSERT_NE(page, nullptr);
    QTest::mouseClick(editorButton(page, QStringLiteral("Close")), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return !viewer->isBusy(); }));
    EXPECT_EQ(navigator.top()->widget(), viewer);
    // Waits for running work to end first; a save that came late would otherwise slip past the
    // checks below.
    ASSERT_TRUE(waitUntilQuiet());
    EXPECT_TRUE(NotificationBar::lastMessage().isEmpty()) << NotificationBar::lastMessage().toStdString();
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_EQ(read(dir.path(QStringLiteral("photo.jpg"))), original);
}

} // namespace
} // namespace norvo::test
