#pragma once

#include <QColor>

class QWidget;

namespace norvo {

/**
 * Writes the labels of `widget` (itself when it is one, and those inside it)
 * in `colour`. Under the app's style sheet a label ignores its palette, so
 * the colour goes in as a rule of the widget's own.
 */
void setTextInk(QWidget* widget, const QColor& colour);

} // namespace norvo
