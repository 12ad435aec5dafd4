/*
 * Loads the real icon font and checks it by drawing. The fixture finds and loads the WOFF2 file
 * before each test; the tests then ask IconFont for pixmaps by icon name and judge the pixels, by
 * counting inked ones or comparing whole images, so no reference pictures are needed. IconFont is
 * used through static calls, so the loaded font is process-wide state that the tests share.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include "norvo_ui/theme/icon_font.h"

namespace norvo {
namespace {

// Environment variables override the compiled-in directories, but only when they are set: a
// variable set to nothing does not fall back. The second path is returned without a check that it
// exists; SetUp makes that check.
QString fontFile()
{
    // The build copies the font beside the program's data; before that copy
    // exists the npm package's file is the same font.
    const QString buildDir =
        qEnvironmentVariable("NORVO_BUILD_DIR", QStringLiteral(NORVO_TEST_BUILD_DIR));
    const QString sourceDir =
        qEnvironmentVariable("NORVO_SOURCE_DIR", QStringLiteral(NORVO_TEST_SOURCE_DIR));
    const QString built =
        buildDir + QStringLiteral("/data/assets/fonts/material-symbols-outlined.woff2");
    if (QFileInfo::exists(built))
        return built;
    return sourceDir +
           QStringLiteral("/node_modules/material-symbols/material-symbols-outlined.woff2");
}

int distinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

class IconFontTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString file = fontFile();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test draws without
        // the font.
        ASSERT_TRUE(QFileInfo::exists(file))
            << file.toStdString() << " is missing: run npm install";
        // Runs again for each test in the same process, so loading the same file repeatedly has to
        // keep returning true.
        ASSERT_TRUE(IconFont::load(file));
    }
};

TEST_F(IconFontTest, LoadsTheRealFontAndRefusesAMissingOne)
{
    EXPECT_TRUE(IconFont::isLoaded());
    EXPECT_TRUE(
        IconFont::family().contains(QStringLiteral("Material Symbols"), Qt::CaseInsensitive))
        << IconFont::family().toStdString();
    EXPECT_EQ(IconFont::font(24).pixelSize(), 24);
    EXPECT_EQ(IconFont::font(24).family(), IconFont::family());
    EXPECT_FALSE(IconFont::load(QDir::tempPath() + QStringLiteral("/no-such-font.woff2")));
}

TEST_F(IconFontTest, LigatureDrawsOneGlyphThatDependsOnTheName)
{
    const QImage folder = IconFont::pixmap(QStringLiteral("folder"), Qt::black, 24, 1.0).toImage();
    ASSERT_EQ(folder.size(), QSize(24, 24));
    // Blank background and solid ink make two colours; a third can only come from partly covered
    // edge pixels, which shows that the glyph is antialiased.
    EXPECT_GT(distinctColours(folder), 2);
    // A ligature is one symbol filling most of the square, not six letters in a row.
    int inked = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            inked += qAlpha(folder.pixel(x, y)) > 128;
    // 60 of the 576 pixels is about a tenth of the square.
    EXPECT_GT(inked, 60);

    const QImage back =
        IconFont::pixmap(QStringLiteral("arrow_back"), Qt::black, 24, 1.0).toImage();
    const QImage unknown =
        IconFont::pixmap(QStringLiteral("zzqx_not_an_icon"), Qt::black, 24, 1.0).toImage();
    EXPECT_NE(folder, back);
    // A renderer that ignored the name would draw all three alike.
    EXPECT_NE(folder, unknown);
}

TEST_F(IconFontTest, IconCarriesSharpPixmapsForHighDensity)
{
    const QIcon icon = IconFont::icon(QStringLiteral("folder"), QColor(0x3D, 0x5A, 0xFE), 24);
    ASSERT_FALSE(icon.isNull());
    // The size is logical: 24 at a ratio of 2.0 gives 48 device pixels.
    const QPixmap twice = icon.pixmap(QSize(24, 24), 2.0);
    EXPECT_EQ(twice.size(), QSize(48, 48));
    EXPECT_DOUBLE_EQ(twice.devicePixelRatio(), 2.0);
    const QImage sharp = twice.toImage();
    // Drawn at 48 device pixels, not a 24-pixel image scaled up.
    const QImage direct =
        IconFont::pixmap(QStringLiteral("folder"), QColor(0x3D, 0x5A, 0xFE), 24, 2.0).toImage();
    EXPECT_EQ(sharp, direct);
}

int inkedPixels(const QImage& image)
{
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 128;
    return inked;
}

TEST_F(IconFontTest, TheFilledStyleComesFromItsOwnFileBesideTheOutlinedOne)
{
    EXPECT_NE(IconFont::filledFamily(), IconFont::family());
    EXPECT_EQ(IconFont::font(24, IconFont::Style::filled).family(), IconFont::filledFamily());
    const auto folder = [](IconFont::Style style) {
        return IconFont::pixmap(QStringLiteral("folder"), Qt::black, 48, 1.0, style).toImage();
    };
    // The same symbol, solid: far more of its square inked than its outline.
    const int outlined = inkedPixels(folder(IconFont::Style::outlined));
    const int filled = inkedPixels(folder(IconFont::Style::filled));
    // Multiplies before dividing, since 3 / 2 alone is 1 in integers: 201 outlined pixels set the
    // bar at 301.
    EXPECT_GT(filled, outlined * 3 / 2) << outlined << " vs " << filled;
    // Keeps the ratio meaningful: with an empty outline, a single filled pixel would pass it.
    EXPECT_GT(outlined, 100);
}

} // namespace
} // namespace norvo
