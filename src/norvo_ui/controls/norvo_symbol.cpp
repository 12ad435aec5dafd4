/*
 * Draws one icon glyph in a fixed square, asking the stored ink function for its colour at each
 * paint.
 */
#include "norvo_ui/controls/norvo_symbol.h"

#include <QPainter>

#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

NorvoSymbol::NorvoSymbol(QString icon, Ink ink, int size, QWidget* parent)
    : QWidget(parent), m_icon(std::move(icon)), m_ink(std::move(ink)), m_size(size)
{
    setFixedSize(size, size);
    // Lets clicks fall through to the widget underneath, so a symbol placed on a button does not
    // swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NorvoSymbol::paintEvent(QPaintEvent* /*event*/)
{
    const ColorScheme& scheme = ThemeController::current().scheme;
    QColor colour = m_ink(scheme);
    if (!isEnabled()) {
        colour = scheme.onSurface;
        colour.setAlphaF(0.38f);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, IconFont::pixmap(m_icon, colour, m_size, devicePixelRatioF()));
}

} // namespace norvo
