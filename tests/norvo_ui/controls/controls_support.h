#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

namespace norvo::test {

/** Loads the symbol font once; false when the file is missing. */
bool loadSymbolFont();

/** A plain window painted in the theme's surface colour, the backdrop the controls sit on. */
class Backdrop : public QWidget
{
public:
    explicit Backdrop(QWidget* content, int margin = 24);

protected:
    void paintEvent(QPaintEvent*) override;
};

/** The backdrop rendered to an image at device pixel ratio 1. */
QImage snapshot(QWidget* widget);

/** Whether two colours match channel by channel within `tolerance` steps of 255. */
bool near(const QColor& a, const QColor& b, int tolerance = 3);
QString describe(const QColor& colour);
/** Source-over of a translucent colour on an opaque one. */
QColor over(const QColor& top, const QColor& bottom);
/** The sum of the three channels: lower is darker. */
int lightness(const QColor& colour);

} // namespace norvo::test
