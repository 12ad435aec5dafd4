#include "norvo_files/ui/folder_history.h"

namespace norvo {

void FolderHistory::visit(const QString& folder)
{
    if (m_at >= 0 && m_folders.at(m_at) == folder)
        return; // a reload is no visit
    m_folders.resize(m_at + 1);
    m_folders.append(folder);
    // A long walk keeps its recent end.
    while (m_folders.size() > kMaxFolders)
        m_folders.removeFirst();
    m_at = m_folders.size() - 1;
}

std::optional<QString> FolderHistory::back()
{
    if (!canGoBack())
        return std::nullopt;
    return m_folders.at(--m_at);
}

std::optional<QString> FolderHistory::forward()
{
    if (!canGoForward())
        return std::nullopt;
    return m_folders.at(++m_at);
}

} // namespace norvo
