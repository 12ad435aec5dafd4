#pragma once

#include <QMargins>
#include <QWidget>

class QPainter;
class QVBoxLayout;

namespace norvo {

struct Theme;

/**
 * @brief The bevelled card surface: a thin brand-gradient rim, a soft drop shadow
 * and a top-lit sheen over surface-container-low, holding one child.
 *
 * The widget keeps shadowRoom() free around the card so the shadow is drawn
 * inside its own area; the card is the rest.
 */
class NorvoBevel : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kDefaultRadius = 16;

    explicit NorvoBevel(QWidget* child = nullptr, qreal radius = kDefaultRadius, QWidget* parent = nullptr);

    /** Replaces the child (the old one is deleted); null leaves the card empty. */
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    qreal radius() const { return m_radius; }

    /** Where the card lies inside the widget. */
    QRectF cardRect() const;

    /** Room left around the card for its shadow, which falls 4 down. */
    static QMargins shadowRoom() { return {10, 6, 10, 14}; }

    /** Paints the whole bevel (shadow, rim and sheen) for a card at `card`; for widgets drawing their own. */
    static void paint(QPainter& painter, const QRectF& card, qreal radius, const Theme& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QWidget* m_child = nullptr;
    qreal m_radius;
};

} // namespace norvo
