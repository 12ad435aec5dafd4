#pragma once

#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;

namespace norvo {

/** @brief Makes its child breathe: opacity 1.0 down to 0.35 and back, repeating while shown. */
class NorvoPulse : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kLowest = 0.35;

    /** Takes ownership of `child`; `periodMs` is one full breath (down and up). */
    NorvoPulse(QWidget* child, int periodMs, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    int period() const { return m_period; }
    qreal opacity() const;
    bool isRunning() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* m_child;
    int m_period;
    QGraphicsOpacityEffect* m_effect;
    QVariantAnimation m_breath;
};

} // namespace norvo
