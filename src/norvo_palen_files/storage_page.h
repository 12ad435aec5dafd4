#pragma once

#include <QPointer>
#include <QWidget>

#include "norvo_trash/ui/trash_view.h"

class QAbstractButton;
class QStackedWidget;

namespace norvo {

class BarSearchField;
class FilesView;
class NorvoAppBar;
class NorvoBottomBar;
class PhotoFilerTab;
class TrashSource;

/** @brief The home page: the bar, the Files / Photo Filer / Trash tabs and the selected tab's body. */
class StoragePage : public QWidget
{
    Q_OBJECT
public:
    enum Tab { files = 0, photoFiler = 1, trash = 2 };
    static constexpr const char* kShowTreeKey = "norvo_files.view.showTree";
    static constexpr const char* kTrashNote =
        "Deleted files, and photos and videos deleted in the Photo Filer, wait here for a week, "
        "then go for good.";

    explicit StoragePage(QWidget* parent = nullptr);
    ~StoragePage() override;

    int tab() const { return m_tab; }
    void showTab(int index);

    QAbstractButton* tabButton(int index) const;
    QWidget* tabBody(int index) const;
    NorvoAppBar* appBar() const { return m_bar; }

    FilesView* filesView() const { return m_filesView; }
    BarSearchField* searchField() const { return m_search; }
    // The Trash tab's list while that tab is selected, else null.
    NorvoTrashView* trashView() const { return m_trashView; }
    PhotoFilerTab* photoFilerTab() const { return m_filerTab; }
    // Opens the settings page on top.
    void openSettings();
    bool showTree() const { return m_showTree; }
    void setShowTree(bool show);
    // Entries in the recycle bin, as last counted.
    int binCount() const { return m_binCount; }
    int refreshCount() const { return m_refreshCount; }

Q_SIGNALS:
    void tabChanged(int index);
    void binCountChanged(int count);

private:
    void loadShowTree();
    void countBin();
    void buildTrashTab();
    void trashChanged();
    void resumed();

    int m_tab = files;
    int m_binCount = 0;
    int m_refreshCount = 0;
    bool m_showTree = true;
    NorvoAppBar* m_bar;
    NorvoBottomBar* m_tabs;
    QStackedWidget* m_bodies;
    BarSearchField* m_search = nullptr;
    FilesView* m_filesView = nullptr;
    QPointer<NorvoTrashView> m_trashView;
    TrashSource* m_filerTrash = nullptr;
    PhotoFilerTab* m_filerTab = nullptr;
};

} // namespace norvo
