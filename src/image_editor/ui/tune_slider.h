#pragma once

#include <QSlider>

namespace image_editor {

/**
 * @brief A centred tune slider: a thin track, the part between zero and the
 * value filled with the theme's primary colour, and a round handle. Presses
 * and keys are the plain slider's; only the look is its own.
 */
class TuneSlider : public QSlider
{
    Q_OBJECT
public:
    explicit TuneSlider(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect handleRect() const;
};

} // namespace image_editor
