#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace norvo {

/**
 * The icon circle that dialogs, menu rows and menu tiles lead with: a disc
 * filled with the colour's soft fill, ringed and inked with its legible ink.
 * One place makes it, so that the kit's shared circle control replaces it
 * everywhere at once.
 */
QWidget* makeIconCircle(const QString& icon, const QColor& colour, int size, QWidget* parent = nullptr);

} // namespace norvo
