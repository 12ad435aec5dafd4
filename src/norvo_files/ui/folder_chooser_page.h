#pragma once

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "norvo_files/services/file_browser.h"
#include "norvo_files/ui/folder_tree_state.h"

class QLabel;
class QPushButton;

namespace norvo {

class FolderTree;

/**
 * @brief A page that asks for a destination folder over its own folder tree,
 * starting with only the roots showing. It completes its route with the
 * chosen folder's path, or nothing when cancelled or left by "Back".
 */
class FolderChooserPage : public QWidget
{
    Q_OBJECT
public:
    FolderChooserPage(QList<FileRoot> roots, QString start, QString okLabel, QString title,
                      QWidget* parent = nullptr);

    // Pushes a chooser on the app's top-level page stack above `context` and
    // waits for the answer; empty when nothing was chosen or there is no stack.
    static QCoro::Task<QString> choose(QWidget* context, QList<FileRoot> roots, QString start,
                                       QString okLabel, QString title);

    QString chosen() const { return m_to; }
    // What a tap on a row of the tree does.
    void setChosen(const QString& path);
    QPushButton* okButton() const { return m_ok; }
    QCoro::Task<void> newFolder();

private:
    void refresh();

    FolderTreeState m_state;
    QList<FileRoot> m_roots;
    QString m_to;
    FolderTree* m_tree = nullptr;
    QLabel* m_toLine = nullptr;
    QPushButton* m_newFolder = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace norvo
