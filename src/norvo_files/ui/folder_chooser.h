#pragma once

#include <QList>
#include <QString>

#include <QCoroTask>

#include "norvo_files/services/file_browser.h"
#include "norvo_files/ui/folder_tree_state.h"
#include "norvo_ui/dialogs/norvo_dialog_frame.h"

class QAbstractButton;
class QLabel;

namespace norvo {

class FolderTree;

/**
 * @brief The destination question of "Copy to" and "Move to": a dialog over
 * a folder tree of its own (only the roots showing at first), the folder it
 * would use, and "New folder", "Cancel" and the confirming pop button.
 *
 * It closes its route with the chosen folder's path, or with nothing when it
 * is cancelled or dismissed.
 */
class FolderChooser : public NorvoDialogFrame
{
    Q_OBJECT
public:
    // The tree and the "To: " line ask for a square of this side; a window
    // too short for it shortens the tree rather than scrolling the dialog.
    static constexpr int kContentSide = 420;

    FolderChooser(QList<FileRoot> roots, QString start, const QString& okLabel,
                  const QString& title, QWidget* parent = nullptr);

    // Shows a chooser as a dialog on the app's top-level page stack above
    // `context` and waits for the answer; empty when nothing was chosen or
    // there is no stack.
    static QCoro::Task<QString> choose(QWidget* context, QList<FileRoot> roots, QString start,
                                       QString okLabel, QString title);

    QString chosen() const { return m_to; }
    // What a tap on a row of the tree does.
    void setChosen(const QString& path);
    FolderTree* tree() const { return m_tree; }
    QLabel* toLine() const { return m_toLine; }
    QAbstractButton* newFolderButton() const;
    QAbstractButton* cancelButton() const;
    QAbstractButton* okButton() const;
    QCoro::Task<void> newFolder();

private:
    // Built before the chooser's own members: the buttons only keep `chooser`.
    static std::vector<NorvoDialogButton> actionsFor(FolderChooser* chooser,
                                                     const QString& okLabel);
    void confirm();
    void refresh();

    FolderTreeState m_state;
    QList<FileRoot> m_roots;
    QString m_to;
    FolderTree* m_tree = nullptr;
    QLabel* m_toLine = nullptr;
};

} // namespace norvo
