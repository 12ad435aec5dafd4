#pragma once

#include <QWidget>

#include "norvo_files/ui/files_sort.h"

class QToolButton;

namespace norvo {

class ElidedLabel;
class NorvoFilterChip;

/**
 * @brief The Files tab's header: a place for the left-pane chip while the
 * tree is hidden, "Up a folder", the open folder's title and the sort chip.
 */
class FilesHeader : public QWidget
{
    Q_OBJECT
public:
    explicit FilesHeader(QWidget* parent);

    QWidget* chipSlot() const { return m_chipSlot; }
    // Where the sort menu opens from.
    QWidget* sortChip() const;

    void showFolder(const QString& title, bool canGoUp);
    void showSort(SortChoice sort);
    void refreshIcons();

Q_SIGNALS:
    void upRequested();
    void sortRequested();

private:
    QWidget* m_chipSlot;
    QToolButton* m_up;
    ElidedLabel* m_title;
    NorvoFilterChip* m_sortChip;
};

} // namespace norvo
