#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace norvo {

/**
 * @brief The handle between two panes: a 16-wide strip with a line and a
 * rounded grip that the user drags sideways to resize the panes.
 *
 * Held from press until release; every horizontal move while pressed reports
 * its delta through dragged(); the end of a drag reports dragEnded() after the
 * hold is released.
 */
class NorvoPaneDivider : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 16;
    static constexpr int kGripHeight = 120;
    static constexpr int kGripWidth = 14;
    static constexpr int kDotSize = 14;
    static constexpr int kDotInset = 8;
    static constexpr int kFadeMs = 120;

    explicit NorvoPaneDivider(QWidget* parent = nullptr);

    bool isHeld() const { return m_held; }
    /** Where the grip lies, centred on the strip. */
    QRectF gripRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void dragged(qreal dx);
    void dragEnded();
    void heldChanged(bool held);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHeld(bool held);

    bool m_held = false;
    bool m_pressed = false;
    bool m_dragging = false;
    qreal m_lastX = 0;
    qreal m_tint = 0; // 0 idle look, 1 held look
    QVariantAnimation m_fade;
};

} // namespace norvo
