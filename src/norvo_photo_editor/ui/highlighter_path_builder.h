#pragma once

#include "image_editor/image_editor_configs.h"

namespace norvo {

/**
 * @brief The highlighter's strokes: straight segments through the points,
 * a new sub-path wherever the pen was lifted, and a paint 40 % as opaque as
 * the chosen colour with square-cut ends, so text under it stays readable.
 */
class HighlighterPathBuilder : public image_editor::PathBuilder
{
public:
    static constexpr double kOpacity = 0.4;

    using image_editor::PathBuilder::PathBuilder;

    // The stroke's path; also sets its paint.
    QPainterPath build() override;
};

} // namespace norvo
