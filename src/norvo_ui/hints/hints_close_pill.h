#pragma once

#include <QAbstractButton>

namespace norvo {

/** @brief The pill at the bottom of the hints overlay that says how to close it. */
class HintsClosePill : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr auto kText = "Tap anywhere to close hints";

    explicit HintsClosePill(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace norvo
