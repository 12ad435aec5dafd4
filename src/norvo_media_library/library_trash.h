#pragma once

#include <QStringList>

#include <QCoroTask>

namespace norvo {

/** @brief Where a desktop library puts the files the user deletes: the app's own Trash, which the app root provides. */
class LibraryTrash
{
public:
    virtual ~LibraryTrash() = default;

    // Moves the files into the Trash; the paths that went in.
    virtual QCoro::Task<QStringList> put(QStringList paths) = 0;
    // Brings back the newest Trash entry that came from each path, to where
    // it was; the paths that came back.
    virtual QCoro::Task<QStringList> putBack(QStringList paths) = 0;
};

} // namespace norvo
