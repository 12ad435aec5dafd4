#pragma once

#include <QByteArray>
#include <QStringList>
#include <QString>

#include <QCoroTask>

namespace norvo {

// The caption strip laid over the bottom of a video W × H (its displayed
// size): room for three lines of text, the box's margins and 8 % of the
// height below the box.
int captionStripHeight(int width, int height);
int captionStripTop(int width, int height);

// One caption line drawn into a transparent strip `width` wide and
// captionStripHeight high, as TGA bytes; a blank text gives a fully
// transparent strip. Drawn off the UI thread. Throws CameraMediaException
// "Could not draw the caption." when the picture yields no pixels.
QCoro::Task<QByteArray> captionPicture(QString text, int width, int height);
// The same, drawn on the calling thread (for workers that draw many strips).
QByteArray captionPictureNow(const QString& text, int width, int height);

// The lines the caption is drawn in for a video W × H: wrapped at words
// (inside a word when one does not fit) in 0.86 × W, at most three, the third
// ending in "…" when text was left over.
QStringList captionLines(const QString& text, int width, int height);

} // namespace norvo
