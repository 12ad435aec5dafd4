/*
 * Checks the clipboard service against the application's own QClipboard: what the service writes
 * is read back through Qt, and text set through Qt is what the service must report. The clipboard
 * is shared by the whole process, so the fixture empties it before each test.
 */
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <norvo/services/clipboard.h>

#include "clipboard_plugin.h"
#include "plugins/plugin_test_support.h"

namespace norvo {
namespace {

class ClipboardPluginTest : public test::PluginTest
{
protected:
    void SetUp() override
    {
        test::registerPlugin(NorvoClipboardPluginRegisterWithRegistrar, "clipboard");
        clipboard = ServiceRegistry::instance().get<Clipboard>();
        ASSERT_NE(clipboard, nullptr);
        // Without this, text left by an earlier test would break the checks that expect none.
        QGuiApplication::clipboard()->clear();
    }

    Clipboard* clipboard = nullptr;
};

QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer, unlike a file, has no extension to tell it from.
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(ClipboardPluginTest, PutsAPngOnTheClipboardAsPictureAndAsBytes)
{
    QImage picture(4, 3, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30));
    // A half-transparent pixel, so the comparison also shows that alpha survives the trip.
    picture.setPixelColor(1, 2, QColor(250, 0, 0, 128));
    const QByteArray png = pngOf(picture);

    QString error;
    ASSERT_TRUE(clipboard->writeImagePng(png, &error)) << error.toStdString();

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->data(QStringLiteral("image/png")), png);
    // QImage's comparison also looks at the pixel format, so the pasted picture is brought to the
    // one the original was made in.
    const QImage pasted =
        QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(pasted, picture);
    EXPECT_FALSE(clipboard->hasText());
}

TEST_F(ClipboardPluginTest, RefusesBytesThatAreNotAPictureAndKeepsTheClipboard)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QString error;
    // The PNG signature alone does not make a picture.
    EXPECT_FALSE(clipboard->writeImagePng(QByteArray("\x89PNG\r\n\x1a\n", 8), &error));
    // A refusal must give a reason and leave the earlier text in place.
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(ClipboardPluginTest, ReportsWhetherTextIsPresent)
{
    EXPECT_FALSE(clipboard->hasText());
    QGuiApplication::clipboard()->setText(QStringLiteral("paste me"));
    EXPECT_TRUE(clipboard->hasText());
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(clipboard->hasText());
}

} // namespace
} // namespace norvo
