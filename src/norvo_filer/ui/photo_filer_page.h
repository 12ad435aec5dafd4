#pragma once

#include <optional>
#include <vector>

#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/filer_items_provider.h"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace norvo {

class FilerCard;
class FilerUpNext;
class NorvoAppBar;
struct SwipeHint;

/** @brief Goes through a list of photos and videos one card at a time: swiped left deletes, up
 * leaves unfiled, right files, down undoes. */
class PhotoFilerPage : public QWidget
{
    Q_OBJECT
public:
    /**
     * `items`: the list to go through, asked once; without a provider the
     * filer's daily queue (an empty list from a provider stays empty).
     * `marksReviewed`: opened as the daily filer, so showing it counts as
     * the day's review. `filedView` is handed on to the grid.
     */
    PhotoFilerPage(QString title, FilerItemsProvider items, PhotoFiler& filer,
                   bool marksReviewed = false, bool filedView = false, QWidget* parent = nullptr);
    ~PhotoFilerPage() override;

    QString title() const { return m_title; }
    bool marksReviewed() const { return m_marksReviewed; }
    bool isFiledView() const { return m_filedView; }
    NorvoAppBar* appBar() const { return m_bar; }

    // The list gone through; it never changes while the page lives.
    const QList<LibraryItem>& items();
    qsizetype position() const { return m_position; }
    // The item on the card, or none once the list is through.
    std::optional<LibraryItem> current();
    qsizetype steps() const { return qsizetype(m_steps.size()); }
    QPointF drag() const { return m_drag; }

    // The decision the drag now in progress would make, or none.
    std::optional<SwipeHint> hint() const;

    // The decisions, as the buttons, the swipes and the arrow keys make them.
    void file();
    void leave();
    void deleteItem();
    void undo();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void act(void (PhotoFiler::*decision)(const LibraryItem&));
    void dragBy(QPointF delta);
    void ended();
    void view(LibraryItem item);
    QCoro::Task<void> viewing(LibraryItem item);
    void regainFocus();
    void share(QWidget* context, LibraryItem item);
    QCoro::Task<void> held(LibraryItem item);
    void toGrid();
    // "Done": the page leaves the stack.
    void finish();
    void redraw();
    void applyTheme();

    QWidget* makeDeck();
    QWidget* makeDone();

    QString m_title;
    FilerItemsProvider m_items;
    PhotoFiler& m_filer;
    bool m_marksReviewed;
    bool m_filedView;

    std::optional<QList<LibraryItem>> m_list;
    qsizetype m_position = 0;
    QPointF m_drag;
    std::vector<PhotoFiler::Step> m_steps;
    bool m_painted = false;

    NorvoAppBar* m_bar;
    QLabel* m_counter;
    QStackedWidget* m_body;
    QWidget* m_deck = nullptr;
    QLabel* m_instruction = nullptr;
    FilerCard* m_card = nullptr;
    FilerUpNext* m_upNext = nullptr;
    QPushButton* m_undo = nullptr;
    QWidget* m_done = nullptr;
    QLabel* m_doneText = nullptr;
    QPushButton* m_doneUndo = nullptr;
};

} // namespace norvo
