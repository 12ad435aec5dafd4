#pragma once

#include <QAbstractButton>
#include <QColor>

namespace image_editor {

/** @brief A round choice: a colour of the palette, or a stroke width shown as a dot of that size.
 */
class SwatchButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kSide = 34;

    SwatchButton(const QColor& colour, double dot, const QString& label, QWidget* parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour);

    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
    double m_dot;
};

} // namespace image_editor
