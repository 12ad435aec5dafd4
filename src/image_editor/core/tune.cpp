#include "image_editor/core/tune.h"

#include <algorithm>
#include <cmath>

namespace image_editor {

namespace {

// Rec. 601 weights: what the eye sees as the brightness of a colour.
constexpr double kRed = 0.299;
constexpr double kGreen = 0.587;
constexpr double kBlue = 0.114;

} // namespace

ColorTransform tuneTransform(const TuneValues& tune)
{
    ColorTransform t;
    if (tune.isIdentity())
        return t;
    // Exposure works on light, not on the stored values: two stops each way.
    const double gain = std::pow(2.0, 2 * tune.exposure);
    // Contrast pivots on the middle grey; -1 flattens to grey, 1 is strong.
    const double contrast = tune.contrast >= 0 ? 1 + 1.5 * tune.contrast : 1 + tune.contrast;
    const double lift = 0.3 * tune.brightness;
    const double warm = 0.12 * tune.warmth;
    const std::array<double, 3> channelGain{1 + warm, 1 + warm / 4, 1 - warm};
    for (int ch = 0; ch < 3; ++ch) {
        for (int i = 0; i < 256; ++i) {
            double v = std::pow(i / 255.0, 2.2) * gain;
            v = std::pow(std::min(v, 1.0), 1 / 2.2);
            v += lift * (tune.brightness > 0 ? 1 - v : v);
            v = (v - 0.5) * contrast + 0.5;
            v *= channelGain[ch];
            t.pre[ch][i] = std::uint8_t(std::clamp(std::lround(v * 255), 0L, 255L));
        }
    }
    const double s = 1 + tune.saturation;
    const std::array<double, 3> w{kRed, kGreen, kBlue};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            t.mix[r * 3 + c] = (1 - s) * w[c] + (r == c ? s : 0);
    }
    return t;
}

} // namespace image_editor
