#pragma once

#include "image_editor/core/color_transform.h"
#include "image_editor/core/edit_state.h"

namespace image_editor {

// The colour change of the tune sliders: exposure, brightness, contrast and
// warmth as tables before the mix, saturation as the mix.
ColorTransform tuneTransform(const TuneValues& tune);

} // namespace image_editor
