#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;

namespace norvo {
struct Theme;
}

namespace image_editor::look {

/** The stage behind the picture: dark in both themes, so colours are judged
 * against the same ground whatever the app's brightness. */
QColor canvasColour();
/** The bars above and below the stage. */
QColor barColour(const norvo::Theme& theme);
/** A selected choice's fill and ink. */
QColor selectedFill(const norvo::Theme& theme);
QColor selectedInk(const norvo::Theme& theme);
/** Ink of a control that is not selected. */
QColor ink(const norvo::Theme& theme);
/** Handles, grips and frames drawn over the picture: white with a dark halo. */
QColor overlayInk();
QColor overlayHalo();

/** Makes `button` one of a row of choices: named, one chosen at a time, reached by Tab. */
void setUpChoice(QAbstractButton& button, const QString& label);

} // namespace image_editor::look
