#include "norvo_photo_editor/ui/highlighter_path_builder.h"

namespace norvo {

QPainterPath HighlighterPathBuilder::build()
{
    QPainterPath path;
    bool lifted = true;
    for (const std::optional<QPointF>& point : points()) {
        if (!point) {
            lifted = true;
            continue;
        }
        const QPointF at = *point * scale();
        if (lifted)
            path.moveTo(at);
        else
            path.lineTo(at);
        lifted = false;
    }

    image_editor::PaintStyle& style = paint();
    // The hue stays; only the opacity drops, from whatever the user chose.
    style.color.setAlphaF(float(style.color.alphaF() * kOpacity));
    style.fill = false;
    // Flat ends: round caps would pile up where two strokes meet and show darker.
    style.cap = Qt::FlatCap;
    style.join = Qt::RoundJoin;
    return path;
}

} // namespace norvo
