#pragma once

#include "norvo_media_library/library_trash.h"

namespace norvo {

class NorvoTrash;

/** @brief The app's recycle bin as the desktop photo library's Trash: deleted photos wait a week in the bin of their drive. */
class RecycleBinLibraryTrash : public LibraryTrash
{
public:
    explicit RecycleBinLibraryTrash(NorvoTrash& bin) : m_bin(bin) {}

    QCoro::Task<QStringList> put(QStringList paths) override;
    QCoro::Task<QStringList> putBack(QStringList paths) override;

private:
    NorvoTrash& m_bin;
};

} // namespace norvo
