/*
 * Puts pictures on the application's clipboard through ImageClipboard and checks what a paste
 * would get. The fixture registers the clipboard plugin and empties the clipboard; a test then
 * encodes a generated pattern, hands the bytes to ImageClipboard::write and reads the result back
 * both as an image and as raw image/png data. The refusal cases put text there first and capture
 * the log, which shows that a failed write changed nothing and said why. The PNG check has its own
 * parameterised suite, which needs no clipboard.
 */
#include <chrono>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <norvo/services/clipboard.h>
#include <norvo/services/service_registry.h>

#include "clipboard_plugin.h"
#include "norvo_media/services/image_clipboard.h"
#include "norvo_media_library/media_fixtures.h"
#include "plugins/plugin_test_support.h"
#include "support/run_sync.h"

namespace norvo {
namespace {

using namespace std::chrono_literals;

// Throws when the picture cannot be encoded, since empty bytes would make a later refusal look
// like the clipboard's doing.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format))
        throw std::runtime_error("could not encode a test picture");
    return bytes;
}

// A picture with some detail, so that a wrong frame or a scaled copy shows.
QImage pattern(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Each channel grows at its own rate and wraps at 256: pixel (40, 30) has red 280 - 256 = 24,
    // green 330 - 256 = 74 and blue 210.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 11) % 256, ((x + y) * 3) % 256));
    return image;
}

// Images in different formats compare unequal even when they look the same, so the pasted one is
// brought to the format pattern() uses.
QImage pastedPicture()
{
    return QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
}

// With no data on the clipboard this gives an empty array, which isPng() refuses, so a test fails
// at its check instead of crashing.
QByteArray pastedPng()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? data->data(QStringLiteral("image/png")) : QByteArray();
}

class ImageClipboardTest : public test::PluginTest
{
protected:
    void SetUp() override
    {
        test::registerPlugin(NorvoClipboardPluginRegisterWithRegistrar, "clipboard");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // the service.
        ASSERT_NE(ServiceRegistry::instance().get<Clipboard>(), nullptr);
        // The clipboard outlives a single test; a picture left by an earlier one could otherwise
        // pass for the result of this one.
        QGuiApplication::clipboard()->clear();
    }
};

TEST_F(ImageClipboardTest, AJpegGoesOnTheClipboardAsThePngOfItsPicture)
{
    const QByteArray jpeg = encoded(pattern(120, 80), "JPG");
    // JPEG loses detail, so the expected picture is the decoded JPEG and not the pattern it was
    // made from.
    const QImage decoded = QImage::fromData(jpeg).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(decoded.isNull());

    EXPECT_TRUE(test::runSync(ImageClipboard::write(jpeg), 10s));

    const QByteArray png = pastedPng();
    ASSERT_TRUE(ImageClipboard::isPng(png));
    EXPECT_EQ(QImage::fromData(png, "PNG").convertToFormat(QImage::Format_RGB32), decoded);
    EXPECT_EQ(pastedPicture(), decoded);
}

TEST_F(ImageClipboardTest, PngBytesGoOnTheClipboardUnchanged)
{
    const QByteArray png = encoded(pattern(33, 21), "PNG");

    EXPECT_EQ(test::runSync(ImageClipboard::png(png), 5s), png);
    EXPECT_TRUE(test::runSync(ImageClipboard::write(png), 10s));
    EXPECT_EQ(pastedPng(), png);
    // PNG loses nothing, so here the paste can be compared with the pattern directly.
    EXPECT_EQ(pastedPicture(), pattern(33, 21));
}

struct Refusal
{
    const char* name;
    QByteArray bytes;
    const char* logged; // the start of the expected log line

    // Without this, a failing case would be shown by its raw bytes instead of its name.
    friend void PrintTo(const Refusal& refusal, std::ostream* out) { *out << refusal.name; }
};

class ImageClipboardRefusalTest : public ImageClipboardTest,
                                  public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(ImageClipboardRefusalTest, GivesFalseLogsWhyAndLeavesTheClipboardAlone)
{
    const Refusal& refusal = GetParam();
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    test::LogCapture log;

    EXPECT_FALSE(test::runSync(ImageClipboard::write(refusal.bytes), 10s));

    // Exactly one line with this prefix is expected, so a refusal logged twice fails as well as a
    // silent one.
    const QStringList lines = log.startingWith(QStringLiteral("clipboard image: "));
    ASSERT_EQ(lines.size(), 1) << log.all().join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().startsWith(QString::fromLatin1(refusal.logged)))
        << lines.first().toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

// The byte arrays have explicit lengths. In "brokenPng" the 17 bytes are the 8 of the signature,
// the 8 of "-broken-" and the literal's closing zero. Only the common prefix is expected there,
// because the rest of the line depends on the clipboard service's answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageClipboardRefusalTest,
    ::testing::Values(
        // The eight signature bytes alone are not taken for PNG, so they go
        // to the decoder, which finds no picture in them.
        Refusal{"signatureOnly", QByteArray("\x89PNG\r\n\x1a\n", 8),
                "clipboard image: could not decode the picture"},
        Refusal{"notAPicture", QByteArray("these bytes are plain text"),
                "clipboard image: could not decode the picture"},
        Refusal{"empty", QByteArray(), "clipboard image: could not decode the picture"},
        // Taken for PNG by its signature, handed on, and refused by the clipboard service.
        Refusal{"brokenPng", QByteArray("\x89PNG\r\n\x1a\n-broken-", 17), "clipboard image: "}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(ImageClipboardTest, WithoutAClipboardServiceAReadablePictureIsRefused)
{
    // SetUp has just registered the service, so it is taken away again here. The picture itself is
    // a good PNG, which leaves the missing service as the only reason to refuse.
    ServiceRegistry::instance().clear();
    test::LogCapture log;

    EXPECT_FALSE(test::runSync(ImageClipboard::write(encoded(pattern(8, 8), "PNG")), 5s));

    EXPECT_EQ(log.startingWith(QStringLiteral("clipboard image: ")),
              QStringList{QStringLiteral("clipboard image: no clipboard service is available")});
}

struct Signature
{
    const char* name;
    QByteArray bytes;
    bool png;

    friend void PrintTo(const Signature& signature, std::ostream* out) { *out << signature.name; }
};

class IsPngTest : public ::testing::TestWithParam<Signature>
{
};

TEST_P(IsPngTest, LooksAtTheLengthAndTheFirstFourBytes)
{
    EXPECT_EQ(ImageClipboard::isPng(GetParam().bytes), GetParam().png);
}

// Nine bytes is the shortest input taken for PNG. The lengths are given because some literals hold
// a zero byte, at which a plain C string would end: the "jpeg" case would shrink from 10 bytes to
// 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsPngTest,
    ::testing::Values(Signature{"eightBytes", QByteArray("\x89PNG\r\n\x1a\n", 8), false},
                      Signature{"nineBytes", QByteArray("\x89PNG\r\n\x1a\n\0", 9), true},
                      // The rest of the signature is not checked.
                      Signature{"restOfSignatureWrong", QByteArray("\x89PNGxxxxx", 9), true},
                      Signature{"noHighByte", QByteArray("xPNG\r\n\x1a\n\0", 9), false},
                      Signature{"jpeg", QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10), false},
                      Signature{"empty", QByteArray(), false}),
    [](const ::testing::TestParamInfo<Signature>& info) { return std::string(info.param.name); });

} // namespace
} // namespace norvo
