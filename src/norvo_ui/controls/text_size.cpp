#include "norvo_ui/controls/text_size.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace norvo {

namespace {
double s_override = 0;

// Qt applies the desktop's text scale by way of the screen's logical DPI
// (beyond what the device pixel ratio already scales), so that ratio is the
// platform's text scaler.
double screenTextScale(const QWidget* context)
{
    const QScreen* screen = context && context->screen() ? context->screen()
                                                         : QGuiApplication::primaryScreen();
    if (!screen)
        return 1.0;
    const double dpi = screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi / 96.0 : 1.0;
}
} // namespace

double TextSize::platformScale(const QWidget* context)
{
    if (s_override > 0)
        return s_override;
    bool ok = false;
    const double env = qEnvironmentVariable("NORVO_TEXT_SCALE").toDouble(&ok);
    if (ok && env > 0)
        return env;
    return screenTextScale(context);
}

void TextSize::setPlatformScaleForTesting(double scale)
{
    s_override = scale;
}

double TextSize::scaleOf(const QWidget* context)
{
    // The scaler is linear, so its size for 14 over 14 is its factor; kept
    // in this form so that a non-linear scaler slots in unchanged.
    return 14.0 * platformScale(context) / 14.0;
}

} // namespace norvo
