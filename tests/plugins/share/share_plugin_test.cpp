/*
 * Checks that sharing files puts them on the clipboard in the forms other programs read, and that
 * a refused request changes nothing there. The clipboard is shared by the whole process, so SetUp
 * fills it with a known text before each test.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <norvo/services/share.h>

#include "plugins/plugin_test_support.h"
#include "share_plugin.h"
#include "support/run_sync.h"
#include "support/test_dir.h"

namespace norvo {
namespace {

class SharePluginTest : public test::PluginTest
{
protected:
    void SetUp() override
    {
        test::registerPlugin(NorvoSharePluginRegisterWithRegistrar, "share");
        share = ServiceRegistry::instance().get<Share>();
        ASSERT_NE(share, nullptr);
        // A marker that a failed share must leave in place; the failure test looks for it at the
        // end.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    }

    Share* share = nullptr;
    test::TestDir dir;
};

TEST_F(SharePluginTest, PutsTheFilesOnTheClipboardAsAFileListForFileManagersAndText)
{
    const QString first = dir.file(QStringLiteral("a photo.jpg"), "jpeg");
    const QString second = dir.file(QStringLiteral("sub/clip #2.mp4"), "mp4");

    const ShareResult result = test::runSync(share->shareFiles(
        ShareRequest{{first, second}, QStringLiteral("Look"), QRect(1, 2, 3, 4)}));

    ASSERT_EQ(result.outcome, ShareOutcome::copiedToClipboard) << result.error.toStdString();
    EXPECT_TRUE(result.error.isEmpty());
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // fromLocalFile escapes the "#" in the second name; parsed as a plain address, it would start
    // a fragment and cut the name short.
    const QList<QUrl> expected{QUrl::fromLocalFile(first), QUrl::fromLocalFile(second)};
    EXPECT_EQ(data->urls(), expected);
    // The action comes first, then one encoded address a line, with no newline after the last.
    EXPECT_EQ(data->data(QStringLiteral("x-special/gnome-copied-files")),
              "copy\n" + expected[0].toEncoded() + '\n' + expected[1].toEncoded());
    // Names with spaces and "#" must survive as addresses.
    EXPECT_TRUE(expected[1].toEncoded().contains("clip%20%232.mp4"));
    // The text form carries plain paths, not addresses, below the message.
    EXPECT_EQ(data->text(), QStringLiteral("Look\n") + first + QLatin1Char('\n') + second);
}

TEST_F(SharePluginTest, FailsWithTheReasonAndLeavesTheClipboardAlone)
{
    const QString present = dir.file(QStringLiteral("here.txt"), "x");
    const QString missing = dir.path(QStringLiteral("gone.txt"));

    // One missing file fails the whole request, even though the other exists, and the error has to
    // name the missing one.
    const ShareResult noFile =
        test::runSync(share->shareFiles(ShareRequest{.paths = {present, missing}}));
    EXPECT_EQ(noFile.outcome, ShareOutcome::failed);
    EXPECT_TRUE(noFile.error.contains(missing)) << noFile.error.toStdString();

    const ShareResult nothing = test::runSync(share->shareFiles(ShareRequest{}));
    EXPECT_EQ(nothing.outcome, ShareOutcome::failed);
    EXPECT_FALSE(nothing.error.isEmpty());

    // A folder is not a file to share.
    const ShareResult folder =
        test::runSync(share->shareFiles(ShareRequest{.paths = {dir.folder("f")}}));
    EXPECT_EQ(folder.outcome, ShareOutcome::failed);

    // Checked after all three refusals, so a clipboard write by any of them would show here.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

} // namespace
} // namespace norvo
