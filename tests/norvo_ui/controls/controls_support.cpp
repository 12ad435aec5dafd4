/*
 * Renders widgets to images and compares the colours found in them. A test puts a control on a
 * Backdrop, takes a snapshot of it and checks sampled pixels with near, either against a plain
 * theme colour or against one blended by over.
 */
#include "controls_support.h"

#include <cstdlib>

#include <QApplication>
#include <QFileInfo>
#include <QPainter>
#include <QVBoxLayout>

#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "support/icon_font_file.h"

namespace norvo::test {

bool loadSymbolFont()
{
    if (IconFont::isLoaded())
        return true;
    return IconFont::load(test::iconFontFile());
}

Backdrop::Backdrop(QWidget* content, int margin)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    // The top-left alignment keeps the control at its preferred size instead of letting the layout
    // stretch it. Adding it to the layout also makes this widget its parent, so it is deleted with
    // the backdrop.
    layout->addWidget(content, 0, Qt::AlignLeft | Qt::AlignTop);
}

void Backdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ThemeController::current().scheme.surface);
}

QImage snapshot(QWidget* widget)
{
    widget->show();
    QApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

bool near(const QColor& a, const QColor& b, int tolerance)
{
    const QColor x = a.toRgb();
    const QColor y = b.toRgb();
    return std::abs(x.red() - y.red()) <= tolerance && std::abs(x.green() - y.green()) <= tolerance &&
           std::abs(x.blue() - y.blue()) <= tolerance && std::abs(x.alpha() - y.alpha()) <= tolerance;
}

QString describe(const QColor& colour)
{
    return colour.name(QColor::HexArgb);
}

QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    // Black at alpha 0.12 on white gives 0.88 per channel, about 224 of 255. The alpha of the
    // result stays at its default, fully opaque.
    return QColor::fromRgbF(static_cast<float>(top.redF() * a + bottom.redF() * (1 - a)),
                            static_cast<float>(top.greenF() * a + bottom.greenF() * (1 - a)),
                            static_cast<float>(top.blueF() * a + bottom.blueF() * (1 - a)));
}

int lightness(const QColor& colour)
{
    return colour.red() + colour.green() + colour.blue();
}

} // namespace norvo::test
