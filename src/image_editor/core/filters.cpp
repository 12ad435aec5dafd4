/*
 * Keeps the built-in looks as rows of a few numbers and expands one into a `ColorTransform` on
 * request. A look is found by its exact name, its numbers become a 3 × 3 channel mix and a
 * 256-entry table per channel, and `lookTransform` chains the result behind the tune sliders'
 * transform. The name list is read from the same rows, so names and looks cannot drift apart.
 */
#include "image_editor/core/filters.h"

#include <algorithm>
#include <cmath>

#include "image_editor/core/tune.h"

namespace image_editor {

namespace {

/** @brief A look as a few numbers: a channel mix, then a curve per channel. */
struct Look
{
    const char* name;
    double saturation = 1;                 // 0 grey, 1 as is
    double sepia = 0;                      // share of the sepia toning mixed in
    double contrast = 1;                   // around the middle grey
    double black = 0;                      // where black lands (a lift fades)
    double white = 1;                      // where white lands
    std::array<double, 3> tint{1, 1, 1};   // channel gains
    std::array<double, 3> shadow{0, 0, 0}; // added in the dark parts, per channel
};

// The classic sepia toning matrix.
constexpr std::array<double, 9> kSepia{0.393, 0.769, 0.189, 0.349, 0.686,
                                       0.168, 0.272, 0.534, 0.131};

const std::array<Look, 14>& looks()
{
    // Row order is the order `filterNames` returns. Numbers left out at a row's end take the
    // defaults of `Look`, so a new field belongs at its end.
    static const std::array<Look, 14> all{{
        {"Mono", 0, 0, 1.05},
        {"Noir", 0, 0, 1.6, 0, 1},
        {"Sepia", 1, 1, 1.0},
        {"Vintage", 0.8, 0.45, 0.9, 0.08, 0.95},
        {"Cool", 1, 0, 1, 0, 1, {0.92, 1.0, 1.1}},
        {"Warm", 1, 0, 1, 0, 1, {1.1, 1.02, 0.88}},
        {"Golden", 1.1, 0, 1.05, 0, 1, {1.12, 1.05, 0.8}},
        {"Vivid", 1.5, 0, 1.15},
        {"Fade", 0.75, 0, 0.9, 0.14, 0.96},
        {"Matte", 0.9, 0, 1.1, 0.1, 0.9},
        {"Chrome", 1.2, 0, 1.2, 0, 1, {1.0, 1.0, 1.04}},
        {"Dramatic", 0.7, 0, 1.5},
        {"Pastel", 0.65, 0, 0.85, 0.1, 1, {1.03, 1.0, 1.05}},
        {"Teal", 1.1, 0, 1.1, 0, 1, {1.06, 1.0, 0.96}, {-0.04, 0.05, 0.08}},
    }};
    return all;
}

constexpr std::array<double, 3> kLuma{0.299, 0.587, 0.114};

ColorTransform transformOf(const Look& look)
{
    ColorTransform t;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            // Each saturation row adds up to 1, so greys stay as they are: 0.8 gives red the row
            // 0.8598, 0.1174, 0.0228.
            const double saturate =
                (1 - look.saturation) * kLuma[c] + (r == c ? look.saturation : 0);
            t.mix[r * 3 + c] = (1 - look.sepia) * saturate + look.sepia * kSepia[r * 3 + c];
        }
    }
    for (int ch = 0; ch < 3; ++ch) {
        for (int i = 0; i < 256; ++i) {
            double v = i / 255.0;
            // Contrast comes before the black and white points. Fade at input 0 gives 0.05 here,
            // then 0.181, and 46 in the table.
            v = (v - 0.5) * look.contrast + 0.5;
            v = std::clamp(v, 0.0, 1.0);
            v = look.black + (look.white - look.black) * v;
            // The shadow has full weight at 0 and none at 1. Teal's red reaches -0.04 at input 0,
            // which the clamp below turns into 0.
            v = v * look.tint[ch] + look.shadow[ch] * (1 - v) * (1 - v);
            t.post[ch][i] = std::uint8_t(std::clamp(std::lround(v * 255), 0L, 255L));
        }
    }
    return t;
}

} // namespace

QStringList filterNames()
{
    QStringList names;
    for (const Look& look : looks())
        names.append(QString::fromLatin1(look.name));
    return names;
}

ColorTransform filterTransform(const QString& name)
{
    for (const Look& look : looks()) {
        if (name == QLatin1String(look.name))
            return transformOf(look);
    }
    return {};
}

ColorTransform lookTransform(const TuneValues& tune, const QString& filter)
{
    return tuneTransform(tune).then(filterTransform(filter));
}

} // namespace image_editor
