/*
 * Drives the file selector service through the Qt dialogs it opens, and checks both what the
 * dialog shows and what the caller gets back. Each test starts a request, finds the dialog with
 * shownDialog, answers it through pressAccept or reject, and only then collects the result with
 * runSync. That order matters: the request stays pending until the dialog is answered, so waiting
 * for the result first would leave nobody to press a button.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <norvo/services/file_selector.h>

#include "file_selector_plugin.h"
#include "plugins/plugin_test_support.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

// The dialog the user would see: the one visible file dialog.
QFileDialog* shownDialog()
{
    QFileDialog* found = nullptr;
    test::waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog && dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    // Still null when the wait gives up, which is why the tests assert on the result before they
    // touch the dialog.
    return found;
}

// Presses the dialog's Open, Choose or Save button, as the user would.
void pressAccept(QFileDialog* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    // Going by role finds the button whatever its label says, as the wording differs between
    // opening, choosing a folder and saving.
    for (QAbstractButton* button : buttons->buttons()) {
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) {
            ASSERT_TRUE(button->isEnabled());
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    FAIL() << "the dialog has no accept button";
}

class FileSelectorPluginTest : public test::PluginTest
{
protected:
    void SetUp() override
    {
        test::registerPlugin(NorvoFileSelectorPluginRegisterWithRegistrar, "file_selector");
        // The pointer is borrowed: the registry holds the service until TearDown clears it.
        // Registration has to come first, or there would be nothing to get.
        selector = ServiceRegistry::instance().get<FileSelector>();
        ASSERT_NE(selector, nullptr);
    }

    FileSelector* selector = nullptr;
    test::TestDir dir;
};

TEST_F(FileSelectorPluginTest, OpenFileShowsTitleFolderAndTypesAndGivesTheChosenFile)
{
    const QString song = dir.file(QStringLiteral("music/song.m4a"), "m4a");
    dir.file(QStringLiteral("music/cover.jpg"), "jpg");

    auto choosing = selector->openFile(
        OpenFileOptions{QStringLiteral("Choose a song"),
                        {{QStringLiteral("Audio"), {QStringLiteral("m4a"), QStringLiteral("mp3")}},
                         {QStringLiteral("Any file"), {}}},
                        dir.path(QStringLiteral("music"))});

    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Choose a song"));
    EXPECT_EQ(dialog->directory().absolutePath(), dir.path(QStringLiteral("music")));
    // A list of extensions becomes "*.ext" patterns joined by spaces, and an empty list becomes a
    // lone "*", which matches any name.
    EXPECT_EQ(dialog->nameFilters(),
              QStringList({QStringLiteral("Audio (*.m4a *.mp3)"), QStringLiteral("Any file (*)")}));
    EXPECT_TRUE(dialog->isModal());
    dialog->selectFile(QStringLiteral("song.m4a"));
    pressAccept(dialog);

    const std::optional<QString> chosen = test::runSync(std::move(choosing));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, song);
}

TEST_F(FileSelectorPluginTest, CancellingGivesNone)
{
    auto choosing = selector->openFile(OpenFileOptions{QStringLiteral("Choose"), {}, dir.path()});
    // A QPointer turns null when the dialog is deleted, so the last check can watch for that
    // without reading freed memory.
    QPointer<QFileDialog> dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    EXPECT_EQ(test::runSync(std::move(choosing)), std::nullopt);
    // The dialog does not linger once answered.
    EXPECT_TRUE(test::waitUntil([&] { return dialog.isNull(); }));
}

TEST_F(FileSelectorPluginTest, PickFolderGivesTheChosenFolder)
{
    const QString folder = dir.folder(QStringLiteral("photos/2024"));
    auto picking = selector->pickFolder(
        PickFolderOptions{QStringLiteral("Move to"), dir.path(QStringLiteral("photos"))});
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
    dialog->selectFile(folder);
    pressAccept(dialog);
    EXPECT_EQ(test::runSync(std::move(picking)), std::optional<QString>(folder));
}

TEST_F(FileSelectorPluginTest, SavePathSuggestsANameAndAddsTheTypeExtension)
{
    auto saving =
        selector->savePath(SaveFileOptions{QStringLiteral("Save the video"),
                                           {{QStringLiteral("Video"), {QStringLiteral("mp4")}}},
                                           dir.path(),
                                           QStringLiteral("holiday.mp4")});
    QFileDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    // The suggested name is joined to the start folder. The test creates neither holiday.mp4 nor
    // summer.mp4, so Qt has no overwrite question to ask on accept.
    EXPECT_EQ(dialog->selectedFiles(), QStringList{dir.path(QStringLiteral("holiday.mp4"))});
    // The user types a new name without an extension.
    dialog->selectFile(QStringLiteral("summer"));
    // "summer" has no extension and mp4 is the only type offered, so the path must come back
    // ending in summer.mp4.
    pressAccept(dialog);
    EXPECT_EQ(test::runSync(std::move(saving)),
              std::optional<QString>(dir.path(QStringLiteral("summer.mp4"))));
}

} // namespace
} // namespace norvo
