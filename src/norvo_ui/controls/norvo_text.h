#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace norvo {

/** @brief A text style resolved for painting or for a label: font, colour and line height. */
struct TextLook
{
    QFont font;
    QColor colour;
    int lineHeight = 0;
};

/** @brief Text styles the kit derives from the current theme. */
class NorvoText
{
public:
    /** Captions: body-small in on-surface-variant, scaled by the user's text size. */
    static TextLook captionOf(const QWidget* context);
};

} // namespace norvo
