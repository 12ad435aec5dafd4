/*
 * Builds a caption style from the theme, scaling font size and line height by the same factor so
 * they keep their proportion.
 */
#include "norvo_ui/controls/norvo_text.h"

#include <cmath>

#include "norvo_ui/controls/text_size.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

TextLook NorvoText::captionOf(const QWidget* context)
{
    const Theme theme = ThemeController::current();
    const double scale = TextSize::scaleOf(context);
    TextLook look;
    look.font = theme.text.bodySmall.font();
    // Rounded to whole pixels: a size of 12 at scale 1.3 gives 16.
    look.font.setPixelSize(static_cast<int>(std::lround(theme.text.bodySmall.pixelSize * scale)));
    look.colour = theme.scheme.onSurfaceVariant;
    look.lineHeight = static_cast<int>(std::lround(theme.text.bodySmall.lineHeight * scale));
    return look;
}

} // namespace norvo
