#include <QJsonArray>
#include <QPushButton>
#include <QTest>

#include "editor_fixture.h"
#include "norvo_ui/bars/norvo_bar_confirm.h"
#include "norvo_video_editor/ui/shaped_picture.h"

namespace norvo::test {
namespace {

// The corner colours of a picture, each read as the nearest of the four test colours.
struct Corners
{
    char topLeft, topRight, bottomLeft, bottomRight;
    bool operator==(const Corners&) const = default;
    friend void PrintTo(const Corners& c, std::ostream* out)
    {
        *out << c.topLeft << c.topRight << "/" << c.bottomLeft << c.bottomRight;
    }
};

char nameOf(QColor seen)
{
    const std::pair<char, QColor> known[] = {
        {'R', kTopLeft}, {'G', kTopRight}, {'B', kBottomLeft}, {'Y', kBottomRight}};
    char best = '?';
    int bestDistance = std::numeric_limits<int>::max();
    for (const auto& [name, colour] : known) {
        const int d = std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green()) +
                      std::abs(seen.blue() - colour.blue());
        if (d < bestDistance) {
            bestDistance = d;
            best = name;
        }
    }
    // Far from all four: neither the picture nor a scaled copy of it.
    return bestDistance < 120 ? best : '?';
}

Corners cornersOf(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    // A fifth in from each edge: clear of the borders and of the quarter lines.
    const int l = w / 5, r = w - 1 - w / 5, t = h / 5, b = h - 1 - h / 5;
    return {nameOf(image.pixelColor(l, t)), nameOf(image.pixelColor(r, t)), nameOf(image.pixelColor(l, b)),
            nameOf(image.pixelColor(r, b))};
}

struct PictureCase
{
    const char* name;
    QJsonObject draft;
    // What the corners must show, worked out by hand from the source (R G / B Y).
    Corners expected;
    QSize size;

    friend void PrintTo(const PictureCase& c, std::ostream* out) { *out << c.name; }
};

class EditorPictureTest : public EditorTest, public ::testing::WithParamInterface<PictureCase>
{
};

TEST_P(EditorPictureTest, ThePreviewShowsWhatDoneMakes)
{
    const PictureCase& c = GetParam();
    saveDraft(c.draft);
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    ShapedPicture* picture = page->picture();
    ASSERT_TRUE(picture);
    ASSERT_TRUE(waitUntil([&] {
        picture->repaint();
        return picture->paintedFrames() > 0;
    }, 20s));
    const QImage shown = picture->grab().toImage();
    const Corners preview = cornersOf(shown);
    EXPECT_EQ(preview, c.expected) << "the preview";
    // The picture area has the finished video's shape.
    EXPECT_NEAR(double(shown.width()) / shown.height(), double(c.size.width()) / c.size.height(), 0.05);

    QTest::mouseClick(page->doneButton()->button(), Qt::LeftButton);
    const std::optional<QString> made = outcome();
    ASSERT_TRUE(made);
    ASSERT_NE(*made, source());
    const QImage frame = frameOf(*made, 0.5, dir() + QStringLiteral("/frame.png"));
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.size(), c.size);
    EXPECT_EQ(cornersOf(frame), preview) << "the made video";
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EditorPictureTest,
    ::testing::Values(
        PictureCase{"Selfie", {{QStringLiteral("mirror"), QStringLiteral("selfie")}}, {'G', 'R', 'Y', 'B'}, {160, 90}},
        PictureCase{"Vertical", {{QStringLiteral("mirror"), QStringLiteral("vertical")}}, {'B', 'Y', 'R', 'G'}, {160, 90}},
        PictureCase{"Right", {{QStringLiteral("turns"), 1}}, {'B', 'R', 'Y', 'G'}, {90, 160}},
        PictureCase{"UpsideDown", {{QStringLiteral("turns"), 2}}, {'Y', 'B', 'G', 'R'}, {160, 90}},
        PictureCase{"Left", {{QStringLiteral("turns"), 3}}, {'G', 'Y', 'R', 'B'}, {90, 160}},
        // Selfie then right gives Y G / B R; the left half of that keeps Y and B.
        PictureCase{"SelfieRightCroppedToTheLeftHalf",
                    {{QStringLiteral("mirror"), QStringLiteral("selfie")},
                     {QStringLiteral("turns"), 1},
                     {QStringLiteral("crop"), QJsonArray{0, 0, 0.5, 1}}},
                    {'Y', 'Y', 'B', 'B'}, {44, 160}},
        // A crop of the top right quarter region, off centre, on the plain picture.
        PictureCase{"CropOfTheRightSide",
                    {{QStringLiteral("crop"), QJsonArray{0.5, 0, 0.5, 1}}}, {'G', 'G', 'Y', 'Y'}, {80, 90}}),
    [](const ::testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.name); });

TEST_F(EditorTest, ATextLandsInTheMadeVideoWhereThePreviewShowsIt)
{
    // A small black box a little left of the middle, away from the corners read below.
    saveDraft(QJsonObject{
        {QStringLiteral("captions"),
         QJsonArray{QJsonObject{{QStringLiteral("text"), QStringLiteral("MM")},
                                {QStringLiteral("color"), qint64(0xFF000000)},
                                {QStringLiteral("boxed"), true},
                                {QStringLiteral("size"), 1},
                                {QStringLiteral("x"), 0.3},
                                {QStringLiteral("y"), 0.62}}}}});
    VideoEditPage* page = open();
    ASSERT_TRUE(page);
    ShapedPicture* picture = page->picture();
    ASSERT_TRUE(waitUntil([&] { return picture->paintedFrames() > 0; }, 20s));
    QWidget* layer = page->findChild<QWidget*>(QStringLiteral("editTexts"));
    ASSERT_TRUE(layer);
    const QImage shown = layer->grab().toImage();
    const QPoint spot(int(shown.width() * 0.3), int(shown.height() * 0.62));
    // The box is drawn at the spot, the corners stay clear.
    EXPECT_EQ(shown.pixelColor(spot).alpha(), 255);
    EXPECT_EQ(shown.pixelColor(2, 2).alpha(), 0);

    QTest::mouseClick(page->doneButton()->button(), Qt::LeftButton);
    const std::optional<QString> made = outcome();
    ASSERT_TRUE(made);
    const QImage frame = frameOf(*made, 0.5, dir() + QStringLiteral("/frame.png"));
    ASSERT_EQ(frame.size(), QSize(160, 90));
    const QColor boxed = frame.pixelColor(int(frame.width() * 0.3), int(frame.height() * 0.62));
    // The source is blue there; the text (white letters on black) covers it.
    EXPECT_EQ(nameOf(boxed), '?') << "the text is not there";
    // Away from the text the picture is as it was.
    EXPECT_EQ(cornersOf(frame), (Corners{'R', 'G', 'B', 'Y'}));
}

} // namespace
} // namespace norvo::test
