#pragma once

#include <QPainterPath>
#include <QWidget>

namespace norvo {

/**
 * @brief Lies over pictures drawn by other widgets and paints the page's
 * background outside a rounded rectangle, so the pictures get rounded
 * corners without clipping widgets (which Qt cannot do smoothly).
 * Subclasses draw what lies over the picture inside the rounded shape.
 */
class CornerCaps : public QWidget
{
public:
    CornerCaps(qreal radius, QWidget* parent = nullptr);

    qreal radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Called clipped to the rounded shape, before the corners are painted.
    virtual void paintInside(QPainter& painter, const QRectF& area);

private:
    qreal m_radius;
};

} // namespace norvo
