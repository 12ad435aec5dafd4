/*
 * Runs the colour transforms of the tune sliders and the named looks over one row of eight
 * swatches and judges the result by a few plain measures: channel means, distance from grey and
 * range of lightness. Most checks compare against the untouched swatches with a margin, so they
 * fix the direction of an effect and not its exact formula. The helpers read row 0 only, so a test
 * picture has to be one pixel high.
 */
#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include "image_editor/core/filters.h"
#include "image_editor/core/tune.h"

namespace image_editor {
namespace {

// Eight colours that every look must treat differently from at least one other look.
QImage swatches()
{
    const QRgb colours[] = {qRgb(200, 40, 40),   qRgb(40, 180, 60), qRgb(50, 70, 210),
                            qRgb(230, 210, 80),  qRgb(30, 30, 30),  qRgb(128, 128, 128),
                            qRgb(240, 240, 240), qRgb(150, 100, 60)};
    QImage image(8, 1, QImage::Format_RGB32);
    for (int i = 0; i < 8; ++i)
        image.setPixel(i, 0, colours[i]);
    return image;
}

// The picture is taken by value, so the transform changes a copy and the caller's picture can
// still serve as the "before".
QImage applied(const ColorTransform& t, QImage image = swatches())
{
    t.applyTo(image);
    return image;
}

double mean(const QImage& image, int channel)
{
    double sum = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, 0);
        sum += channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p);
    }
    return sum / image.width();
}

// For each pixel the largest channel minus the smallest, which is 0 for any grey. The untouched
// swatches give 160 + 140 + 160 + 150 + 90 = 700, the three greys adding nothing.
double spread(const QImage& image)
{
    // How far colours stand from their own grey, summed.
    double sum = 0;
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, 0);
        sum += std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
    }
    return sum;
}

// Lightest grey value minus darkest. The untouched swatches run from 30 to 240, a range of 210, so
// a rise of more than 20 still fits below the limit of 255.
double lightRange(const QImage& image)
{
    int lo = 255, hi = 0;
    for (int x = 0; x < image.width(); ++x) {
        const int g = qGray(image.pixel(x, 0));
        lo = std::min(lo, g);
        hi = std::max(hi, g);
    }
    return hi - lo;
}

// Each case moves one slider to +1, where its condition must hold, then negates all five, where
// the same condition must fail. A slider that had no effect would fail the first half.
TEST(TuneTest, EachSliderMovesThePictureItsWayAndBack)
{
    const QImage before = swatches();
    struct Case
    {
        const char* what;
        TuneValues tune;
        std::function<bool(const QImage&)> more; // holds at +1, fails at −1
    } cases[] = {
        {"brightness",
         {1, 0, 0, 0, 0},
         [&](const QImage& i) { return mean(i, 1) > mean(before, 1) + 20; }},
        {"contrast",
         {0, 1, 0, 0, 0},
         [&](const QImage& i) { return lightRange(i) > lightRange(before) + 20; }},
        {"saturation",
         {0, 0, 1, 0, 0},
         [&](const QImage& i) { return spread(i) > spread(before) + 100; }},
        {"exposure",
         {0, 0, 0, 1, 0},
         [&](const QImage& i) { return mean(i, 1) > mean(before, 1) + 20; }},
        {"warmth",
         {0, 0, 0, 0, 1},
         [&](const QImage& i) {
             // Warmth is mean red minus mean blue: 133.5 - 106 = 27.5 for the swatches, so the
             // warm picture must exceed 37.5.
             return mean(i, 0) - mean(i, 2) > mean(before, 0) - mean(before, 2) + 10;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(c.more(applied(tuneTransform(c.tune))));
        TuneValues less = c.tune;
        less.brightness = -less.brightness;
        less.contrast = -less.contrast;
        less.saturation = -less.saturation;
        less.exposure = -less.exposure;
        less.warmth = -less.warmth;
        EXPECT_FALSE(c.more(applied(tuneTransform(less))));
    }
    EXPECT_TRUE(tuneTransform({}).isIdentity());
    EXPECT_EQ(applied(tuneTransform({})), before);
    // All the way down, saturation leaves greys.
    const QImage grey = applied(tuneTransform({0, 0, -1, 0, 0}));
    // Allows each of the eight pixels one level of rounding between its channels.
    EXPECT_LE(spread(grey), 8 * 1);
}

TEST(FilterTest, TwelveOrMoreLooksEachTheirOwn)
{
    const QStringList names = filterNames();
    EXPECT_GE(names.size(), 12);
    for (const char* expected : {"Mono", "Sepia", "Cool", "Warm", "Vivid", "Fade"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(expected))) << expected;
    QSet<QByteArray> results;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage out = applied(filterTransform(name));
        EXPECT_NE(out, swatches());
        // Copies the bytes, because the set outlives the picture of each round. Two looks with
        // identical pixels would meet in the set.
        const QByteArray pixels(reinterpret_cast<const char*>(out.constBits()), out.sizeInBytes());
        EXPECT_FALSE(results.contains(pixels)) << "looks like another look";
        results.insert(pixels);
    }
    // An empty or unknown name must leave the picture alone instead of failing.
    EXPECT_TRUE(filterTransform(QString()).isIdentity());
    EXPECT_TRUE(filterTransform(QStringLiteral("No such look")).isIdentity());
}

TEST(FilterTest, LooksDoWhatTheirNamesSay)
{
    const QImage before = swatches();
    const QImage mono = applied(filterTransform(QStringLiteral("Mono")));
    EXPECT_LE(spread(mono), 8);
    const QImage sepia = applied(filterTransform(QStringLiteral("Sepia")));
    for (int x = 0; x < 8; ++x) {
        const QRgb p = sepia.pixel(x, 0);
        EXPECT_GE(qRed(p), qGreen(p)) << x;
        EXPECT_GE(qGreen(p), qBlue(p)) << x;
    }
    const auto warmthOf = [](const QImage& i) { return mean(i, 0) - mean(i, 2); };
    EXPECT_GT(warmthOf(applied(filterTransform(QStringLiteral("Warm")))), warmthOf(before) + 10);
    EXPECT_LT(warmthOf(applied(filterTransform(QStringLiteral("Cool")))), warmthOf(before) - 10);
    EXPECT_GT(spread(applied(filterTransform(QStringLiteral("Vivid")))), spread(before) + 100);
    EXPECT_LT(lightRange(applied(filterTransform(QStringLiteral("Fade")))),
              lightRange(before) - 30);
}

// The order matters: the combined transform has to match tuning first and then applying the look
// to the tuned picture.
TEST(FilterTest, TuneThenLookInOnePassEqualsTheTwoPasses)
{
    const TuneValues tune{0.3, 0.2, -0.4, 0.1, 0.5};
    for (const QString& name : filterNames()) {
        SCOPED_TRACE(name.toStdString());
        const QImage onePass = applied(lookTransform(tune, name));
        const QImage twoPasses = applied(filterTransform(name), applied(tuneTransform(tune)));
        int worst = 0;
        for (int x = 0; x < 8; ++x) {
            const QRgb a = onePass.pixel(x, 0);
            const QRgb b = twoPasses.pixel(x, 0);
            worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                              std::abs(qBlue(a) - qBlue(b))});
        }
        // Only the rounding between the passes differs, and clipping between them.
        EXPECT_LE(worst, 6);
    }
}

// The format stores colours already multiplied by alpha, so a transform has to allow for that: red
// 200 at alpha 128 is stored as about 100.
TEST(ColorTransformTest, TransparentPixelsKeepTheirAlphaAndTheirColour)
{
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixel(0, 0, qPremultiply(qRgba(200, 100, 50, 128)));
    image.setPixel(1, 0, 0);
    filterTransform(QStringLiteral("Mono")).applyTo(image);
    const QRgb half = qUnpremultiply(image.pixel(0, 0));
    EXPECT_EQ(qAlpha(half), 128);
    // The grey of this colour is 126. The tolerance of 4 covers what is lost by storing it
    // premultiplied at half alpha.
    EXPECT_NEAR(qRed(half), qGray(200, 100, 50), 4);
    // A fully transparent pixel must stay all zero, since any colour in it would be invalid in a
    // premultiplied picture.
    EXPECT_EQ(image.pixel(1, 0), 0u);
}

} // namespace
} // namespace image_editor
