#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

class QKeyEvent;
class QKeySequence;
class QWidget;

namespace norvo {

class FilesView;
class RowsList;

/**
 * @brief The Files tab's keyboard and pop-up menu: the keys on the rows, the
 * view's shortcuts, the row's menu, the shortcuts sheet, "Go to folder" and
 * the clipboard of files.
 *
 * Every key runs an action the toolbar, the header or a tap already has; this
 * class only decides which and on what rows.
 */
class FilesKeys : public QObject
{
    Q_OBJECT
public:
    struct Shortcut
    {
        QString keys;
        QString does;
    };
    // What the shortcuts sheet lists, in its order.
    static QList<Shortcut> shortcuts();

    // `empty` stands in for the rows while the folder is empty.
    FilesKeys(FilesView& view, RowsList* list, QWidget* empty);

    // The row's actions as a pop-up menu at `globalAt`; a row that is not
    // ticked becomes the only ticked one, as the menu's actions act on ticks.
    void showMenu(int row, QPoint globalAt);
    void showShortcuts();
    void goToFolder();
    void copyToClipboard(bool cut);
    void paste();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bind(const QKeySequence& keys, std::function<void()> run);
    bool rowKey(QKeyEvent* key);
    int currentRow() const;
    // The ticked rows, or else the current row alone.
    QStringList targets() const;
    void tickOnly(int row);

    QPointer<FilesView> m_view;
    RowsList* m_list;
    QWidget* m_empty;
    // A menu on screen: a second request (the Menu key's press and the
    // context menu event the platform makes of it) opens no second one.
    bool m_menuOpen = false;
};

} // namespace norvo
