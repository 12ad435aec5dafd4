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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // A fixed ink, for a bar with colours of its own: under the app's style
    // sheet a label's palette is not what it paints with.
    void setInk(const QColor& ink);

    // At its narrowest it still shows "…", so a squeezed title reads as cut
    // rather than missing. Off by default: the label may shrink to nothing.
    void setEllipsisMinimum(bool keep);

    // Asks its layout for no width at all, only its height: the row gives it
    // what is left over instead of growing to fit the whole text.
    void setZeroWidthHint(bool zero);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QColor> m_ink;
    bool m_ellipsisMinimum = false;
    bool m_zeroWidthHint = false;
};

} // namespace norvo
