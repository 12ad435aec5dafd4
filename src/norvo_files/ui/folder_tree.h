#pragma once

#include <QHash>
#include <QListView>
#include <QPair>
#include <QVariantAnimation>

#include "norvo_files/ui/folder_tree_state.h"

namespace norvo {

class FolderTreeModel;
class FolderTreeDelegate;

/**
 * @brief The folder tree of the left pane and of the folder chooser: roots and
 * the expanded folders' subfolders, one line each, scrolling both ways.
 *
 * It reads a FolderTreeState that its owner keeps (the owner changes it and
 * calls rebuild()); tapping a row asks the owner to select it, and expands it.
 */
class FolderTree : public QListView
{
    Q_OBJECT
public:
    static constexpr int kChevron = 22;
    static constexpr int kIcon = 18;
    static constexpr int kSelectFadeMs = 200;

    explicit FolderTree(FolderTreeState& state, QWidget* parent = nullptr);
    ~FolderTree() override;

    void setRoots(const QList<FileRoot>& roots);
    void setSelected(const QString& path);
    QString selected() const { return m_selected; }
    // Lays the rows out again from the state.
    void rebuild();
    // Scrolls `path`'s row into view; while the row is not there yet, or the
    // tree is not on screen, it does so once they are (unless another folder
    // is selected by then).
    void bringIntoView(const QString& path);

    QList<TreeRow> treeRows() const;
    // The width rows are laid out at: the widest row's need, at least the view's.
    int contentWidth() const { return m_contentWidth; }
    // Opens or closes a folder; listing it first when its subfolders are not known.
    void toggle(const QString& path);

    // Where the chevron of a row at `depth` is inside the row's rectangle.
    static QRect chevronRect(const QRect& row, int depth);

    // Folders of the Files tab's tree take dropped files; the chooser's do not.
    void setAcceptsFileDrops(bool accepts);
    // Enter selects the keyboard's row as Space does; in a dialog it is left
    // to the confirming button.
    void setEnterSelects(bool selects) { m_enterSelects = selects; }
    // The folder a drag hovers, or empty.
    QString dropPath() const { return m_dropPath; }

Q_SIGNALS:
    void selectRequested(const QString& path);
    void filesDropped(QStringList paths, QString folder, Qt::KeyboardModifiers modifiers,
                      bool fromThisApp);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int labelWidth(const QString& label, bool bold);
    void bringPendingIntoView();
    void expand(const QString& path);
    QString folderAt(QPoint at) const;
    void showDropTarget(const QString& path);

    FolderTreeState& m_state;
    QList<FileRoot> m_roots;
    QString m_selected;
    QString m_previous; // the row whose selection colour fades out
    QString m_toBringIntoView;
    FolderTreeModel* m_model;
    FolderTreeDelegate* m_delegate;
    QVariantAnimation m_fade;
    QPersistentModelIndex m_pressed;
    int m_contentWidth = 0;
    QString m_dropPath;
    bool m_enterSelects = false;
    QHash<QPair<QString, bool>, int> m_widths; // only grows, as labels repeat across rebuilds
};

} // namespace norvo
