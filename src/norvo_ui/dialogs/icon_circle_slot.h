#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace norvo {

/**
 * The icon circle that dialogs, menu rows and menu tiles lead with, as a
 * picture only: it takes neither presses nor the focus.
 */
QWidget* makeIconCircle(const QString& icon, const QColor& colour, int size, QWidget* parent = nullptr);

} // namespace norvo
