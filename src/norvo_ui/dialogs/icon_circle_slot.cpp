#include "norvo_ui/dialogs/icon_circle_slot.h"

#include <cmath>

#include <QPainter>
#include <QWidget>

#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/norvo_tint.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

/** @brief A fixed-size disc with a symbol, coloured from the theme at paint time. */
class IconDisc : public QWidget
{
public:
    IconDisc(const QString& icon, const QColor& colour, int size, QWidget* parent)
        : QWidget(parent), m_icon(icon), m_colour(colour)
    {
        setFixedSize(size, size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        const Theme theme = ThemeController::current();
        const QColor ink = NorvoTint::inkOn(theme, m_colour);
        QColor ring = ink;
        ring.setAlphaF(0.7f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal pen = 1.5;
        const QRectF disc = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
        painter.setBrush(NorvoTint::fillOn(theme, m_colour));
        painter.setPen(QPen(ring, pen));
        painter.drawEllipse(disc);
        const int glyph = static_cast<int>(std::lround(width() * 0.52));
        const QPixmap pm = IconFont::pixmap(m_icon, ink, glyph, devicePixelRatioF());
        painter.drawPixmap(QPointF((width() - glyph) / 2.0, (height() - glyph) / 2.0), pm);
    }

private:
    QString m_icon;
    QColor m_colour;
};

} // namespace

QWidget* makeIconCircle(const QString& icon, const QColor& colour, int size, QWidget* parent)
{
    return new IconDisc(icon, colour, size, parent);
}

} // namespace norvo
