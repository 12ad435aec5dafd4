#pragma once

#include <QWidget>

class QButtonGroup;
class QLabel;
class QStackedWidget;
class QToolButton;

namespace norvo {

class NavButtons;

/** @brief The home page: the bar, the Files / Photo Filer / Trash tabs and the selected tab's body. */
class StoragePage : public QWidget
{
    Q_OBJECT
public:
    enum Tab { files = 0, photoFiler = 1, trash = 2 };

    explicit StoragePage(QWidget* parent = nullptr);

    int tab() const { return m_tab; }
    void showTab(int index);

    QToolButton* tabButton(int index) const;
    QWidget* tabBody(int index) const;

Q_SIGNALS:
    void tabChanged(int index);

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcons();

    int m_tab = files;
    QButtonGroup* m_tabs;
    QStackedWidget* m_bodies;
};

} // namespace norvo
