/*
 * Turns the active theme's inverse surface colours and two of its text styles into what the hints
 * overlay draws with, and paints box shadows from stacked translucent rounded rectangles.
 */
#include "norvo_ui/hints/hints_look.h"

#include <cmath>

#include <QPainter>
#include <QPainterPath>

#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

HintsLook HintsLook::current()
{
    const ColorScheme scheme = ThemeController::current().scheme;
    HintsLook look;
    look.bubble = scheme.inverseSurface.isValid() ? scheme.inverseSurface : QColor(0xFF303030);
    look.bubbleText =
        scheme.onInverseSurface.isValid() ? scheme.onInverseSurface : QColor(Qt::white);
    return look;
}

QFont HintsLook::bubbleFont(qreal pixelSize)
{
    QFont font = ThemeController::current().text.titleMedium.withWeight(QFont::Bold).font();
    // A pixel size must be at least 1, so 15.5 becomes 16, while 0.3 would round to 0 and is
    // raised to 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    return font;
}

QFont HintsLook::listFont(qreal pixelSize)
{
    QFont font = ThemeController::current().text.bodyMedium.withWeight(QFont::DemiBold).font();
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    return font;
}

void HintsLook::paintShadow(QPainter& painter, const QRectF& rect, qreal radius)
{
    // Rings growing outwards with falling alpha stand in for a gaussian blur:
    // cheap enough for every frame of the fade.
    constexpr int kBlur = 6;
    constexpr qreal kPeakAlpha = 0.25 * 255;
    painter.save();
    painter.setPen(Qt::NoPen);
    for (int i = kBlur; i >= 1; --i) {
        const QRectF r = rect.adjusted(-i, -i + 2, i, i + 2);
        const qreal share = static_cast<qreal>(kBlur + 1 - i) / (kBlur + 1);
        // Each filled ring covers the smaller ones too, so the alphas add up towards the box: the
        // outermost gets 63.75 * (1/7)^2 / 2, cut to 0, the innermost 63.75 * (6/7)^2 / 2, cut to
        // 23.
        painter.setBrush(QColor(0, 0, 0, static_cast<int>(kPeakAlpha * share * share / 2)));
        painter.drawRoundedRect(r, radius + i, radius + i);
    }
    painter.restore();
}

} // namespace norvo
