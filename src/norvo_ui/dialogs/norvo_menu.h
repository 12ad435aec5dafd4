#pragma once

#include <functional>
#include <vector>

#include <QColor>
#include <QRect>
#include <QString>
#include <QVariant>

#include <QCoroTask>

class QWidget;

namespace norvo {

/** @brief One row of a pop-up menu: a leading control, a label, and the value choosing it gives. */
struct NorvoMenuRow
{
    QVariant value;
    // Builds the control shown before the label; null shows none.
    std::function<QWidget*()> leading;
    QString label;
};

/** A menu entry 56 high: the leading control, 16 of space, then the label (title-medium, weight 600). */
NorvoMenuRow norvoMenuRow(const QVariant& value, std::function<QWidget*()> leading,
                          const QString& label);

/** A menu row led by an icon circle 40 across whose icon is tinted with `colour`. */
NorvoMenuRow norvoIconMenuItem(const QVariant& value, const QString& icon, const QString& label,
                               const QColor& colour);

/**
 * Shows a pop-up menu on the app's top-level page stack, below
 * `anchorGlobal` (global coordinates): it starts at the anchor's right edge
 * when the anchor is in the left half of the window and ends there when it
 * is in the right half, always kept 8 inside the window. Completes with the
 * chosen row's value, or a null value when closed without a choice. With no
 * top-level page stack above `context` it shows nothing and completes at
 * once with a null value.
 */
QCoro::Task<QVariant> norvoMenu(QWidget* context, QRect anchorGlobal, std::vector<NorvoMenuRow> rows);

} // namespace norvo
