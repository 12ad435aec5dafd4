#pragma once

#include <optional>

#include <QStringList>

namespace norvo {

/**
 * @brief The folders visited in the Files view, for its own back and forward
 * (the mouse's side buttons, Alt+Left and Alt+Right); the app's page history
 * is a separate thing.
 */
class FolderHistory
{
public:
    static constexpr int kMaxFolders = 100;

    // A folder opened by any way but back and forward: the forward list ends here.
    void visit(const QString& folder);
    bool canGoBack() const { return m_at > 0; }
    bool canGoForward() const { return m_at + 1 < m_folders.size(); }
    std::optional<QString> back();
    std::optional<QString> forward();
    QString current() const { return m_at >= 0 ? m_folders.at(m_at) : QString(); }

private:
    QStringList m_folders;
    qsizetype m_at = -1;
};

} // namespace norvo
