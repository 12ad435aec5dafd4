#pragma once

#include <functional>

#include <QString>

namespace norvo {

/** @brief The button a message may carry for an undoable step. */
struct NotificationAction
{
    std::function<void()> onPressed;
    QString label = QStringLiteral("Undo");
};

} // namespace norvo
