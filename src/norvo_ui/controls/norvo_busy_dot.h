#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace norvo {

/** @brief A small spinning progress ring, 18 × 18 with a stroke of 2, turning while shown. */
class NorvoBusyDot : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSize = 18;
    static constexpr qreal kStroke = 2;

    explicit NorvoBusyDot(QWidget* parent = nullptr);

    bool isSpinning() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal m_phase = 0;
    QVariantAnimation m_spin;
};

} // namespace norvo
