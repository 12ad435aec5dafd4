#pragma once

#include <QLabel>

namespace norvo {

/** @brief One line of text cut with an ellipsis when narrow, so it never widens its row. */
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace norvo
