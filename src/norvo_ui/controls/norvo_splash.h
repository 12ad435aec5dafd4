#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QVariantAnimation>

class QPainter;
class QPainterPath;
class QWidget;

namespace norvo {

/**
 * @brief The tap splash of a control: a circle that grows from the press point
 * and fades after release, plus a faint layer while the pointer hovers.
 *
 * The owner forwards press, release and hover and calls paint() inside its
 * paintEvent with the shape to clip to.
 */
class NorvoSplash : public QObject
{
    Q_OBJECT
public:
    explicit NorvoSplash(QWidget* owner);

    void press(const QPointF& at);
    void release();
    void setHovered(bool hovered);

    /** Paints the splash in `ink` (its alpha is the strongest the splash gets), clipped to `shape`. */
    void paint(QPainter& painter, const QPainterPath& shape, const QColor& ink) const;

private:
    QWidget* m_owner;
    QPointF m_at;
    bool m_held = false;
    bool m_hovered = false;
    qreal m_grow = 0;
    qreal m_fade = 0;
    QVariantAnimation m_growth;
    QVariantAnimation m_fading;
};

} // namespace norvo
