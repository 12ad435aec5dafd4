#pragma once

#include <vector>

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <QCoroTask>

#include "norvo_filer/ui/filer_items_provider.h"
#include "norvo_media/services/media_library.h"
#include "norvo_ui/dialogs/norvo_menu_sheet.h"

class QAbstractButton;
class QLabel;
class QListView;
class QStackedWidget;
class QTimer;

namespace norvo {

class FilerGridDelegate;
class FilerGridModel;
class FilerGridThumbnailProvider;
class NorvoAppBar;
class PhotoFiler;

/**
 * @brief A page of photo-library items under a title, as a grid of square
 * thumbnails: a tap opens the item's menu, a long press (or "Select") starts
 * choosing several to file, unfile or delete together. The provider is asked
 * again whenever the filer changes, so the grid follows the filer.
 */
class FilerGridPage : public QWidget
{
    Q_OBJECT
public:
    using Provider = FilerItemsProvider;

    /** What the grid's model answers besides the item's name (Qt::DisplayRole). */
    enum Role {
        IdRole = Qt::UserRole + 1,
        VideoRole,
        // The decoded thumbnail (a QPixmap), invalid while there is none.
        ThumbnailRole,
        // The library answered without a picture (or with one that does not decode).
        BrokenRole,
        // Selection mode is on (the tile shows its mark).
        SelectingRole,
        SelectedRole,
    };

    // The size asked of the library for every tile.
    static constexpr int kThumbnailSize = 384;
    // The widest a tile gets plus the gap: the width inside the outer space
    // divided by this, rounded up, is the number of columns.
    static constexpr int kColumnStep = 184;
    static constexpr int kGap = 4;
    static constexpr int kSelectionBarHeight = 72;
    // How long a press must be held to start selecting.
    static constexpr int kLongPressMs = 500;

    /** `filedView`: the items shown are the kept ones (their actions differ from the unfiled ones'). */
    FilerGridPage(QString title, Provider items, PhotoFiler& filer, bool filedView = false,
                  QWidget* parent = nullptr);
    ~FilerGridPage() override;

    QString title() const { return m_title; }
    bool isFiledView() const { return m_filedView; }
    NorvoAppBar* appBar() const { return m_bar; }
    /** The grid; hidden while the list is empty. */
    QListView* grid() const { return m_grid; }
    QLabel* emptyLabel() const { return m_empty; }
    /** The text in the middle of the bar: the title and the count, or how many are selected. */
    QString barText() const;
    /** The bottom bar of selection mode; hidden while not selecting. */
    QWidget* selectionBar() const { return m_selectionBar; }
    /** The total size of the chosen items in the bottom bar; hidden while nothing is selected. */
    QLabel* sizeLabel() const { return m_size; }
    bool isSelecting() const { return m_selecting; }

    /** The total of `bytes` as the bottom bar writes it: "1.4 MB", "0 KB". */
    static QString sizeText(qint64 bytes);
    /** The rows of a tile's menu, in order. */
    static std::vector<NorvoMenuItem> menuItems(bool filedView);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reload();
    void redraw();
    void refreshBar();
    void refreshSelectionBar();
    void relayoutGrid();
    void wantVisibleThumbnails();
    void scheduleThumbnails();

    void start(const LibraryItem& item);
    void toggle(const LibraryItem& item);
    void selectAll();
    void doneSelecting();
    QList<LibraryItem> chosen() const;
    void fileChosen();
    void unfileChosen();
    void deleteChosen();
    void toCards();
    void tileTapped(int row);
    // The item menu of a tile and what follows the choice; completes once that is done.
    QCoro::Task<void> tapped(LibraryItem item);
    void applyTheme();

    QString m_title;
    Provider m_items;
    PhotoFiler& m_filer;
    bool m_filedView;

    QList<LibraryItem> m_list;
    bool m_selecting = false;
    // Ids, not items: they stay when their items leave the list, so the count
    // in the bar counts them while the actions and the size skip them.
    QSet<QString> m_selected;

    NorvoAppBar* m_bar;
    // The labels of the bar's actions now, so the bar is rebuilt only when they change.
    QStringList m_barActions;
    QLabel* m_middle;
    QStackedWidget* m_body;
    QLabel* m_empty;
    QListView* m_grid;
    FilerGridThumbnailProvider* m_thumbs;
    FilerGridModel* m_model;
    FilerGridDelegate* m_delegate;
    QTimer* m_thumbTimer;

    QWidget* m_selectionBar;
    QLabel* m_size;
    QAbstractButton* m_fileButton = nullptr;
    QAbstractButton* m_unfileButton = nullptr;
    QAbstractButton* m_deleteButton;

    // The press being held on a tile: its row and item, where it went down,
    // whether it has already become a long press (so its release is no tap).
    QTimer* m_holdTimer;
    int m_pressRow = -1;
    QString m_pressId;
    QPoint m_pressAt;
    bool m_held = false;
};

} // namespace norvo
