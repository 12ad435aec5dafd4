#pragma once

#include <QScrollBar>

namespace norvo {

/** @brief A thin scrollbar whose thumb and track stay visible and whose thumb can be dragged. */
class AlwaysScrollbar : public QScrollBar
{
    Q_OBJECT
public:
    explicit AlwaysScrollbar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The painted bar's thickness and the room the content leaves for it.
    static constexpr int kVerticalThickness = 8;
    static constexpr int kVerticalRoom = 10;
    static constexpr int kHorizontalThickness = 4;
    static constexpr int kHorizontalRoom = 6;
    // Gap at each end of the main axis.
    static constexpr int kEndGap = 2;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    QRect trackRect() const;
    QRect thumbRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int valueAt(int thumbStart) const;

    int m_grab = -1; // where in the thumb the pointer took hold, or -1
};

} // namespace norvo
