/*
 * Declares a page whose tab, search text and tree setting outside code can reach through
 * accessors; the pointers they return are borrowed, since the widgets belong to the page's Qt
 * tree.
 */
#pragma once

#include <QWidget>

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace norvo {

class BarSearchField;
class FilesView;
class NavButtons;

/** @brief The home page: the bar, the Files / Photo Filer / Trash tabs and the selected tab's body. */
class StoragePage : public QWidget
{
    Q_OBJECT
public:
    // The values double as button ids and stack indexes, so they must stay consecutive from 0.
    enum Tab { files = 0, photoFiler = 1, trash = 2 };
    static constexpr const char* kShowTreeKey = "norvo_files.view.showTree";

    explicit StoragePage(QWidget* parent = nullptr);

    int tab() const { return m_tab; }
    void showTab(int index);

    QToolButton* tabButton(int index) const;
    QWidget* tabBody(int index) const;

    FilesView* filesView() const { return m_filesView; }
    BarSearchField* searchField() const { return m_search; }
    bool showTree() const { return m_showTree; }
    void setShowTree(bool show);

Q_SIGNALS:
    void tabChanged(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcons();
    void loadShowTree();

    // Changed only by showTab, which keeps it in step with the checked button.
    int m_tab = files;
    QButtonGroup* m_tabs;
    QStackedWidget* m_bodies;
    BarSearchField* m_search = nullptr;
    FilesView* m_filesView = nullptr;
    bool m_showTree = true;
};

} // namespace norvo
