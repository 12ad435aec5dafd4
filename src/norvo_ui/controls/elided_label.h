#pragma once

#include <optional>

#include <QColor>
#include <QLabel>

namespace norvo {

/** @brief One line of text cut with an ellipsis when narrow, so it never widens its row. */
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

    // A fixed ink, for a bar with colours of its own: under the app's style
    // sheet a label's palette is not what it paints with.
    void setInk(const QColor& ink);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_ink;
};

} // namespace norvo
