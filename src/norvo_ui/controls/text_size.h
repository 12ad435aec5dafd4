#pragma once

class QWidget;

namespace norvo {

/** @brief The user's text size as a factor (1.0 at the normal size). */
class TextSize
{
public:
    // The platform's text scaler applied to 14, divided by 14.
    static double scaleOf(const QWidget* context);

    // The desktop's text scale; NORVO_TEXT_SCALE overrides it.
    // The desktop's text scale; NORVO_TEXT_SCALE overrides it. A scale set
    // for testing wins over both; 0 clears it.
    static double platformScale(const QWidget* context = nullptr);
    static void setPlatformScaleForTesting(double scale);
};

} // namespace norvo
