#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QVariant>

#include <QCoroTask>

#include "norvo_ui/dialogs/norvo_dialog_actions.h"

class QWidget;

namespace norvo {

/** @brief What a dialog shows; every part is optional. */
struct NorvoDialogOptions
{
    // A symbol name shown in an icon circle above the title; empty: none.
    QString icon;
    QString title;
    // The content control; wins over `children` when both are given.
    std::function<QWidget*()> content;
    // Controls stacked full width in a column of minimal height.
    std::vector<std::function<QWidget*()>> children;
    std::vector<NorvoDialogButton> actions;
    // Builds the whole dialog; the other parts are then not used. Its
    // controls close the dialog with closeNorvoRoute.
    std::function<QWidget*()> builder;
};

/**
 * Shows a dialog on the app's top-level page stack and completes with the
 * value it is closed with, or a null value when it is dismissed (a press
 * outside it, Escape, back) or when there is no page stack above `context`.
 * Enter presses the last filled or pop action.
 */
QCoro::Task<QVariant> norvoDialog(QWidget* context, NorvoDialogOptions options);

/**
 * Asks for a deletion for good: `question` as the title, "This cannot be
 * undone." below it, "Cancel" and "Delete forever". True only for "Delete
 * forever"; false for "Cancel" and every dismissal.
 */
QCoro::Task<bool> norvoConfirm(QWidget* context, QString question);

} // namespace norvo
