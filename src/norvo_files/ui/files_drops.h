#pragma once

#include <optional>

#include <QStringList>

class QDropEvent;
class QMimeData;

namespace norvo {

/**
 * @brief What a drop of files does: a move on the same drive, a copy across
 * drives, Ctrl for a copy and Shift for a move whatever the drives; files
 * from another application are copied unless Shift is held.
 */
class FilesDrops
{
public:
    enum class Kind { copy, move };

    static Kind choose(Qt::KeyboardModifiers modifiers, bool fromThisApp, bool sameDrive);
    // Whether every source lies on the drive of `target` (unknown counts as not).
    static bool sameDrive(const QStringList& sources, const QString& target);
    // The local files a drag carries; nothing when it carries none.
    static std::optional<QStringList> filesOf(const QMimeData* data);
    // The action a drop offers while it hovers, from the keys held alone.
    static Qt::DropAction proposed(Qt::KeyboardModifiers modifiers, bool fromThisApp);
    // Takes a drag or drop event that carries files, with the action the keys
    // propose, and gives its files; refuses any other.
    static std::optional<QStringList> offer(QDropEvent* event);
};

} // namespace norvo
