#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace norvo {

/** @brief The round fold arrow: a downward chevron in an accent ring that turns half a turn when open. */
class NorvoFoldArrow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDefaultSize = 34;
    static constexpr int kTurnMs = 200;

    explicit NorvoFoldArrow(bool open = false, int size = kDefaultSize, QWidget* parent = nullptr);

    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    /** The chevron's turn in degrees: 0 closed, 180 open, between while turning. */
    qreal angle() const { return m_angle; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_open;
    int m_size;
    qreal m_angle;
    QVariantAnimation m_turn;
};

} // namespace norvo
