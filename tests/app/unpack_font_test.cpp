// The icon font as the build unpacks it: the same font as the WOFF2, which
// the program then opens without decoding it.

#include <string>

#include <QByteArray>
#include <QFile>
#include <QPainterPath>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

int unpack(const QString& in, const QString& out, QByteArray* err = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(NORVO_UNPACK_FONT), {in, out});
    EXPECT_TRUE(process.waitForFinished(60000)) << "unpack_font did not end";
    if (err)
        *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(UnpackedIconFont, HoldsEveryTableOfThePackedFont)
{
    const QRawFont packed(QStringLiteral(NORVO_PACKED_ICON_FONT), 24);
    const QRawFont unpacked(QStringLiteral(NORVO_UNPACKED_ICON_FONT), 24);
    ASSERT_TRUE(packed.isValid());
    ASSERT_TRUE(unpacked.isValid());
    EXPECT_EQ(unpacked.familyName(), packed.familyName());
    EXPECT_EQ(unpacked.styleName(), packed.styleName());
    // Outlines, the ligatures that turn "folder" into its symbol, the
    // character map, metrics, and the variation axes with their deltas.
    for (const char* tag :
         {"glyf", "loca", "GSUB", "cmap", "hmtx", "hhea", "head", "maxp", "name", "OS/2", "post",
          "gasp", "prep", "fvar", "avar", "gvar", "HVAR", "STAT"}) {
        SCOPED_TRACE(tag);
        const QByteArray want = packed.fontTable(tag);
        EXPECT_FALSE(want.isEmpty());
        EXPECT_EQ(unpacked.fontTable(tag), want);
    }
    // A plain TrueType file, not a second WOFF2 under another name.
    QFile file(QStringLiteral(NORVO_UNPACKED_ICON_FONT));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.read(4), QByteArray("\x00\x01\x00\x00", 4));
}

TEST(UnpackedIconFont, SameSymbolsOnTheSameGlyphs)
{
    const QRawFont packed(QStringLiteral(NORVO_PACKED_ICON_FONT), 24);
    const QRawFont unpacked(QStringLiteral(NORVO_UNPACKED_ICON_FONT), 24);
    ASSERT_TRUE(packed.isValid() && unpacked.isValid());
    // Code points of a few symbols the first screen shows (folder, photo
    // library, delete, settings, back, forward).
    const QString points =
        QString::fromUcs4(std::u32string{0xe2c7, 0xe413, 0xe872, 0xe8b8, 0xe5c4, 0xe5c8}.data(), 6);
    const QList<quint32> glyphs = unpacked.glyphIndexesForString(points);
    ASSERT_EQ(glyphs, packed.glyphIndexesForString(points));
    for (const quint32 glyph : glyphs) {
        SCOPED_TRACE(glyph);
        EXPECT_NE(glyph, 0u);
        EXPECT_TRUE(unpacked.pathForGlyph(glyph) == packed.pathForGlyph(glyph));
    }
}

TEST(UnpackFont, FailsOnAFileThatIsNoFontAndWritesNothing)
{
    QTemporaryDir dir;
    const QString notFont = dir.filePath(QStringLiteral("notes.woff2"));
    QFile file(notFont);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a font at all\n");
    file.close();
    const QString out = dir.filePath(QStringLiteral("out.ttf"));
    QByteArray err;
    EXPECT_EQ(unpack(notFont, out, &err), 1);
    EXPECT_TRUE(err.contains("is not a font")) << err.toStdString();
    EXPECT_FALSE(QFile::exists(out));
    EXPECT_EQ(unpack(dir.filePath(QStringLiteral("missing.woff2")), out), 1);
    EXPECT_FALSE(QFile::exists(out));
}

} // namespace
