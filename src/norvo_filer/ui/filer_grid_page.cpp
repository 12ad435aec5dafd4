/*
 * Shows a provider's items as a grid and turns presses, keys and bar buttons into filer actions.
 * State runs one way: a handler changes m_selecting or m_selected, then redraw() goes through
 * reload(), which fetches the list, feeds the model and refreshes both bars. The filer's changed
 * signal enters at the same reload(), so actions don't edit the list themselves. Mouse and key
 * input is taken in eventFilter() before the view sees it. Layout follows the viewport's resizes,
 * and a short timer gathers scrolls, resizes and model changes into one request for thumbnails.
 */
#include "norvo_filer/ui/filer_grid_page.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/filer_page_routes.h"
#include "norvo_filer/ui/filer_viewer_page.h"
#include "norvo_filer/ui/private/filer_bar_button.h"
#include "norvo_filer/ui/private/filer_grid_delegate.h"
#include "norvo_filer/ui/private/filer_grid_model.h"
#include "norvo_filer/ui/private/filer_grid_thumbnail_provider.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/controls/always_scrollbar.h"
#include "norvo_ui/controls/elided_label.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"

namespace norvo {

namespace {

// Tiles never get wider than this (a column step less the gap, plus what one
// column can gain from rounding), so pictures are decoded no larger.
constexpr int kLargestTile = FilerGridPage::kColumnStep;

/** @brief The bottom bar of selection mode: a hairline over the surface the page wears. */
class SelectionBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The colours are read at each paint, so after a theme change an update() is enough.
        const ColorScheme scheme = ThemeController::current().scheme;
        QPainter painter(this);
        painter.fillRect(rect(), scheme.surfaceContainer);
        painter.fillRect(QRect(0, 0, width(), 1), scheme.outlineVariant);
    }
};

/**
 * @brief The grid's list view; its bottom margin is the outer space under the
 * last row, and its left margin takes half of what whole-pixel columns cannot
 * share, so the grid stands centred rather than leaving it all at the right.
 */
class GridView : public QListView
{
public:
    explicit GridView(QWidget* parent) : QListView(parent) { setViewportMargins(0, 0, 0, FilerGridPage::kGap); }

    int leftShift() const { return m_shift; }
    void setLeftShift(int shift)
    {
        // New margins resize the viewport, and the page answers a resize by working out the shift
        // again. Stopping at an equal value ends that circle.
        if (shift == m_shift)
            return;
        m_shift = shift;
        setViewportMargins(shift, 0, 0, FilerGridPage::kGap);
    }

private:
    int m_shift = 0;
};

} // namespace

// Members are built in the order the header declares them. m_body and m_selectionBar must stay
// declared before the widgets that take them as parent, and m_title before m_bar, which reads the
// member because the parameter has been moved from.
FilerGridPage::FilerGridPage(QString title, Provider items, PhotoFiler& filer, bool filedView,
                             QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_items(std::move(items)), m_filer(filer),
      m_filedView(filedView), m_bar(new NorvoAppBar(m_title, this)),
      m_middle(new ElidedLabel(this)), m_body(new QStackedWidget(this)),
      m_empty(new QLabel(tr("Nothing here."), m_body)), m_grid(new GridView(m_body)),
      m_thumbs(new FilerGridThumbnailProvider(kThumbnailSize, this)),
      m_thumbTimer(new QTimer(this)), m_selectionBar(new SelectionBar(this)),
      m_size(new QLabel(m_selectionBar)), m_holdTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("filerGridPage"));
    m_model = new FilerGridModel(*m_thumbs, this);
    m_delegate = new FilerGridDelegate(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    // The body takes all spare height, so showing or hiding the selection bar resizes the grid,
    // and eventFilter() then asks for the thumbnails of the rows that came into view.
    layout->addWidget(m_body, 1);
    layout->addWidget(m_selectionBar);

    m_middle->setObjectName(QStringLiteral("filerGridCount"));
    m_middle->setProperty("norvoText", QStringLiteral("titleMedium"));
    m_bar->setMiddle(m_middle);

    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("norvoText", QStringLiteral("bodyLarge"));

    // One view over a model with equal cells, painted by a delegate: ten
    // thousand items scroll as smoothly as ten.
    m_grid->setObjectName(QStringLiteral("filerGrid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setViewMode(QListView::ListMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setUniformItemSizes(true);
    m_grid->setSpacing(0);
    // The view's own selection stays off: what is chosen lives in m_selected and reaches the tiles
    // through the model.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->viewport()->setCursor(Qt::PointingHandCursor);
    // The bar is always there, so the columns never change when it would appear.
    m_grid->setVerticalScrollBar(new AlwaysScrollbar(Qt::Vertical, m_grid));
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
    // Both objects are watched because mouse, resize and show events are taken from the viewport,
    // while key presses are taken from the view itself.
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);

    // Selection bar: the size, then the buttons sharing the rest.
    m_selectionBar->setObjectName(QStringLiteral("filerSelectionBar"));
    m_selectionBar->setFixedHeight(kSelectionBarHeight);
    auto* row = new QHBoxLayout(m_selectionBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_size->setObjectName(QStringLiteral("filerSelectionSize"));
    m_size->setContentsMargins(12, 0, 12, 0);
    m_size->setProperty("norvoText", QStringLiteral("bodySmall"));
    row->addWidget(m_size);
    // Just one of the two buttons is made. The other pointer stays null, which
    // refreshSelectionBar() has to allow for.
    if (m_filedView) {
        m_unfileButton =
            new FilerBarButton(QStringLiteral("inbox"), tr("Unfile"), false, m_selectionBar);
        connect(m_unfileButton, &QAbstractButton::clicked, this, &FilerGridPage::unfileChosen);
        row->addWidget(m_unfileButton, 1);
    } else {
        m_fileButton =
            new FilerBarButton(QStringLiteral("check_circle"), tr("File"), false, m_selectionBar);
        connect(m_fileButton, &QAbstractButton::clicked, this, &FilerGridPage::fileChosen);
        row->addWidget(m_fileButton, 1);
    }
    m_deleteButton =
        new FilerBarButton(QStringLiteral("delete"), tr("Delete"), true, m_selectionBar);
    connect(m_deleteButton, &QAbstractButton::clicked, this, &FilerGridPage::deleteChosen);
    row->addWidget(m_deleteButton, 1);

    connect(m_thumbs, &FilerGridThumbnailProvider::ready, m_model, &FilerGridModel::thumbnailReady);
    // Scrolling and resizing come in bursts; the visible tiles are worked out once per burst.
    m_thumbTimer->setSingleShot(true);
    m_thumbTimer->setInterval(15);
    connect(m_thumbTimer, &QTimer::timeout, this, &FilerGridPage::wantVisibleThumbnails);
    // Scrolling, removed rows and a reset each put other items on the same spot of the screen, so
    // all three lead to a new thumbnail request.
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &FilerGridPage::scheduleThumbnails);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &FilerGridPage::scheduleThumbnails);
    connect(m_model, &QAbstractItemModel::modelReset, this, &FilerGridPage::scheduleThumbnails);

    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kLongPressMs);
    connect(m_holdTimer, &QTimer::timeout, this, [this] {
        // The list may have changed under the finger: the press belongs to its item, not its place.
        const QList<LibraryItem>& items = m_model->items();
        if (m_selecting || m_pressRow < 0 || m_pressRow >= items.size() || items[m_pressRow].id != m_pressId)
            return;
        // Set so that the release after this long press is not taken for a tap, which would toggle
        // the item straight off again.
        m_held = true;
        start(items[m_pressRow]);
    });

    connect(&m_filer, &PhotoFiler::changed, this, &FilerGridPage::reload);
    // Without an active controller, later colour changes arrive through changeEvent() alone.
    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, &FilerGridPage::applyTheme);
    applyTheme();
    // The first fill takes the same path as later changes, so it has to come after the model, both
    // bars and the timer are set up.
    reload();
}

FilerGridPage::~FilerGridPage() = default;

// From 1048576 bytes up the text is in MB with one decimal, below that in whole KB. 1572864 gives
// "1.5 MB", 500 gives "0 KB", and 1048575 still counts as KB and rounds to "1024 KB".
QString FilerGridPage::sizeText(qint64 bytes)
{
    constexpr qint64 kMega = 1048576;
    if (bytes >= kMega)
        return QString::number(double(bytes) / kMega, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024, 'f', 0) + QStringLiteral(" KB");
}

// The strings "view", "file", "unfile" and "delete" are the answers tapped() compares against, so
// a value changed here must change there too. The labels are free to change.
std::vector<NorvoMenuItem> FilerGridPage::menuItems(bool filedView)
{
    std::vector<NorvoMenuItem> items;
    items.push_back({QStringLiteral("zoom_in"), QColor(0xFF1E88E5), tr("View"), tr("Zoom in, and Edit"),
                     QStringLiteral("view"), false});
    if (filedView)
        items.push_back({QStringLiteral("inbox"), QColor(0xFF546E7A), tr("Back to Unfiled"), std::nullopt,
                         QStringLiteral("unfile"), false});
    else
        items.push_back({QStringLiteral("check_circle"), QColor(0xFF2E7D32), tr("File"), tr("Kept where it is"),
                         QStringLiteral("file"), false});
    items.push_back({QStringLiteral("delete"), QColor(0xFFD32F2F), tr("Delete"), tr("Into Trash, for a week"),
                     QStringLiteral("delete"), true});
    return items;
}

QString FilerGridPage::barText() const
{
    return m_middle->text();
}

void FilerGridPage::reload()
{
    // An unset provider counts as an empty list, which brings up the "Nothing here." label.
    m_list = m_items ? m_items() : QList<LibraryItem>();
    QSet<QString> ids;
    ids.reserve(m_list.size());
    for (const LibraryItem& item : m_list)
        ids.insert(item.id);
    m_thumbs->forgetBrokenExcept(ids);
    // Goes in before the items: setItems() is what makes the view draw the tiles again, and the
    // marks must be right by then.
    m_model->setSelection(m_selecting, m_selected);
    m_model->setItems(m_list);
    m_body->setCurrentWidget(m_list.isEmpty() ? static_cast<QWidget*>(m_empty) : m_grid);
    refreshBar();
    refreshSelectionBar();
    scheduleThumbnails();
}

void FilerGridPage::redraw()
{
    // The provider is asked again on every change the user sees, so a list
    // that moved meanwhile is the one the bar counts and the actions use;
    // taking it tells the view that every tile (and so its mark) changed.
    reload();
}

void FilerGridPage::refreshBar()
{
    // A page titled "Camera" with 12 items reads "Camera (12)"; with three of them selected it
    // reads "3 selected".
    m_middle->setText(m_selecting ? QString::number(m_selected.size()) + tr(" selected")
                                  : QString(m_title + QStringLiteral(" (") + QString::number(m_list.size()) +
                                            QStringLiteral(")")));
    m_middle->setToolTip(m_middle->text());

    // Testing for an existing button means that the many reloads during one selection share a
    // single "Done" button instead of adding one each time.
    if (m_selecting && !m_bar->leading()) {
        QToolButton* done = NorvoAppBar::iconButton(QStringLiteral("close"), tr("Done"), m_bar);
        connect(done, &QToolButton::clicked, this, &FilerGridPage::doneSelecting);
        m_bar->setLeading(done);
    } else if (!m_selecting && m_bar->leading()) {
        // The bar lets the button go later; it must not show until then.
        m_bar->leading()->hide();
        m_bar->setLeading(nullptr);
    }

    // Selecting leaves just "Select all". Otherwise an empty list offers nothing, and the filed
    // view goes without "One at a time".
    const QStringList wanted = [&] {
        QStringList labels;
        if (m_selecting) {
            labels << tr("Select all");
        } else if (!m_list.isEmpty()) {
            if (!m_filedView)
                labels << tr("One at a time");
            labels << tr("Select");
        }
        return labels;
    }();
    if (wanted == m_barActions)
        return;
    m_barActions = wanted;
    m_bar->clearActions();
    for (const QString& label : wanted) {
        // The labels are matched after translation, so the three must differ in every language, or
        // a button would get another one's action.
        if (label == tr("Select all"))
            m_bar->addBarAction({QStringLiteral("select_all"), label, [this] { selectAll(); }});
        else if (label == tr("One at a time"))
            m_bar->addBarAction({QStringLiteral("swipe"), label, [this] { toCards(); }});
        else
            m_bar->addBarAction({QStringLiteral("checklist"), label, [this] {
                                     // Starts with nothing chosen, unlike a long press, which also
                                     // picks the pressed item. The mode stays on with an empty
                                     // selection until a toggle empties it again or "Done" is
                                     // pressed.
                                     m_selecting = true;
                                     redraw();
                                 }});
    }
}

void FilerGridPage::refreshSelectionBar()
{
    m_selectionBar->setVisible(m_selecting);
    const bool any = !m_selected.isEmpty();
    qint64 total = 0;
    for (const LibraryItem& item : chosen())
        total += item.size;
    m_size->setText(any ? sizeText(total) : QString());
    m_size->setVisible(any);
    for (QAbstractButton* button : {m_fileButton, m_unfileButton, m_deleteButton}) {
        if (button)
            button->setEnabled(any);
    }
}

// Gives the items in the list's order, not in the order they were tapped. An empty selection
// returns early because each reload comes through here for the size, and would otherwise walk the
// whole list for nothing.
QList<LibraryItem> FilerGridPage::chosen() const
{
    QList<LibraryItem> result;
    if (m_selected.isEmpty())
        return result;
    for (const LibraryItem& item : m_list) {
        if (m_selected.contains(item.id))
            result.append(item);
    }
    return result;
}

void FilerGridPage::start(const LibraryItem& item)
{
    m_selecting = true;
    m_selected.insert(item.id);
    redraw();
}

void FilerGridPage::toggle(const LibraryItem& item)
{
    // remove() tells whether the id was there, so one call both tests and unselects. With a
    // chosen, tapping b gives a and b; tapping both again empties the set, and that ends selection
    // mode.
    if (!m_selected.remove(item.id))
        m_selected.insert(item.id);
    if (m_selected.isEmpty())
        m_selecting = false;
    redraw();
}

void FilerGridPage::selectAll()
{
    // Clearing first drops ids whose items have left m_list, so they are not carried along in the
    // count.
    m_selected.clear();
    for (const LibraryItem& item : m_list)
        m_selected.insert(item.id);
    redraw();
}

// Both fields are reset before the redraw, so the bars and the tiles change together. The three
// bulk actions end here too.
void FilerGridPage::doneSelecting()
{
    m_selecting = false;
    m_selected.clear();
    redraw();
}

void FilerGridPage::fileChosen()
{
    // The items are copied out before the filer is called: its changed signal runs reload(), which
    // replaces m_list.
    const QList<LibraryItem> items = chosen();
    if (items.isEmpty())
        return;
    m_filer.fileAll(items);
    doneSelecting();
}

void FilerGridPage::unfileChosen()
{
    const QList<LibraryItem> items = chosen();
    if (!items.isEmpty())
        m_filer.unfileAll(items);
    doneSelecting();
}

void FilerGridPage::deleteChosen()
{
    const QList<LibraryItem> items = chosen();
    if (!items.isEmpty())
        m_filer.deleteAll(items);
    doneSelecting();
}

void FilerGridPage::toCards()
{
    // Replaced, not pushed: back from the cards goes where back from the grid went.
    replaceFilerPage(this, filerCardsRoute(m_title, m_items, m_filer, false, m_filedView));
}

void FilerGridPage::tileTapped(int row)
{
    if (row < 0 || row >= m_model->items().size())
        return;
    // A copy, because toggle() leads to a reload that replaces the model's list, and a reference
    // into it would be left hanging.
    const LibraryItem item = m_model->items()[row];
    if (m_selecting) {
        toggle(item);
        return;
    }
    // Nobody awaits the task started from a tap, so an exception has to be caught here to reach
    // the log. The lambda captures nothing and takes the task by value, so the coroutine depends
    // on nothing that ends when tileTapped() returns.
    auto guarded = [](QCoro::Task<void> task) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("photo filer"), QString::fromUtf8(e.what()));
        }
    };
    guarded(tapped(item));
}

QCoro::Task<void> FilerGridPage::tapped(LibraryItem item)
{
    // The page can be destroyed while the menu is open. The pointer then turns null, and no member
    // may be touched after the wait. The item is a by-value parameter for the same reason: it has
    // to outlive the caller.
    QPointer<FilerGridPage> self(this);
    auto asking = showNorvoMenuSheet(this, menuItems(m_filedView), item.name());
    const QVariant chosen = co_await std::move(asking);
    if (!self || !chosen.isValid())
        co_return;
    const QString value = chosen.toString();
    if (value == QLatin1String("view")) {
        auto viewing = FilerViewerPage::open(this, item, m_filer);
        // No member is used after this wait, so self is not checked a second time. Code added
        // after it would need that check.
        co_await std::move(viewing);
    } else if (value == QLatin1String("file")) {
        m_filer.file(item);
    } else if (value == QLatin1String("unfile")) {
        m_filer.unfile(item);
    } else if (value == QLatin1String("delete")) {
        m_filer.deleteItem(item);
    }
}

void FilerGridPage::relayoutGrid()
{
    auto* view = static_cast<GridView*>(m_grid);
    // The width before the centring shift, so that the shift never feeds back.
    const int inner = std::max(1, m_grid->viewport()->width() + view->leftShift() - 2 * kGap);
    // Rounded up, so tiles shrink to fit rather than grow past the step: (995 + 183) / 184 gives 6
    // columns, and (995 - 20) / 6 gives tiles of 162. The lower bounds of 1 keep a very narrow
    // viewport from giving zero columns or a negative tile.
    const int columns = std::max(1, (inner + kColumnStep - 1) / kColumnStep);
    const int tile = std::max(1, (inner - (columns - 1) * kGap) / columns);
    // Whole pixels: less than a pixel a column is left over, split either side.
    view->setLeftShift((inner - columns * tile - (columns - 1) * kGap) / 2);
    // A new grid size lays out all items again, so it is skipped when nothing changed. The grid is
    // tested as well as the delegate, since the delegate's tile could match before the grid has
    // been given any size.
    if (tile == m_delegate->tile() && m_grid->gridSize().width() == tile + kGap)
        return;
    m_delegate->setTile(tile);
    m_grid->setGridSize(QSize(tile + kGap, tile + kGap));
}

void FilerGridPage::scheduleThumbnails()
{
    // A running timer is left alone, not restarted. During a long scroll the request therefore
    // still goes out about every 15 ms instead of waiting for the scroll to end.
    if (!m_thumbTimer->isActive())
        m_thumbTimer->start();
}

void FilerGridPage::wantVisibleThumbnails()
{
    const QList<LibraryItem>& items = m_model->items();
    if (items.isEmpty() || !m_grid->isVisible()) {
        // An empty request replaces the previous one while nothing can be seen. The viewport's
        // Show event schedules a new one.
        m_thumbs->want({}, 0);
        return;
    }
    const int cell = m_delegate->cell();
    // Has to agree with the columns relayoutGrid() chose. With a viewport of 1002 and a cell of
    // 166, 998 / 166 gives the same 6.
    const int columns = std::max(1, (m_grid->viewport()->width() - kGap) / cell);
    const int top = m_grid->verticalScrollBar()->value();
    // Scrolled to 400 in a viewport 600 high, with cells of 166, the rows in view are 400 / 166 =
    // 2 to 1000 / 166 = 6.
    const int firstRow = top / cell;
    const int lastRow = (top + m_grid->viewport()->height()) / cell;
    // Rounded up to count a part-filled last row: 50 items in 6 columns make 9 rows, the last
    // holding items 48 and 49.
    const int rows = static_cast<int>((items.size() + columns - 1) / columns);
    QList<LibraryItem> wanted;
    auto addRow = [&](int row) {
        // Lets the callers below ask for a row before the first or past the last without checking.
        if (row < 0 || row >= rows)
            return;
        const int end = std::min<int>(items.size(), (row + 1) * columns);
        for (int i = row * columns; i < end; ++i)
            wanted.append(items[i]);
    };
    // What shows first, then one row either side so a slow scroll finds them ready.
    for (int row = firstRow; row <= lastRow; ++row)
        addRow(row);
    addRow(lastRow + 1);
    addRow(firstRow - 1);
    // Counted in device pixels, so tiles stay sharp on dense screens: 184 at a ratio of 2 asks for
    // 368, while a ratio of 3 would need 552 and is held to 384.
    const int side = static_cast<int>(std::ceil(kLargestTile * m_grid->devicePixelRatioF()));
    m_thumbs->want(wanted, std::min(side, kThumbnailSize));
}

bool FilerGridPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            // A taller grid shows more rows even when the tiles keep their size.
            relayoutGrid();
            scheduleThumbnails();
            break;
        case QEvent::Show:
            scheduleThumbnails();
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Other buttons leave the switch and go on to the view as usual.
            if (mouse->button() != Qt::LeftButton)
                break;
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            m_pressRow = index.isValid() ? index.row() : -1;
            // The id is kept beside the row because the list can change during the press. Beside
            // the tiles the index is invalid, the row is -1 and the id is empty.
            m_pressId = index.data(IdRole).toString();
            m_pressAt = mouse->position().toPoint();
            m_held = false;
            // While selecting, a long press has nothing to start, so holding a tile ends as a
            // plain tap.
            if (m_pressRow >= 0 && !m_selecting)
                m_holdTimer->start();
            // The view never gets this press, so the current tile is set by hand; Return, Enter
            // and Space act on it afterwards.
            if (index.isValid())
                m_grid->setCurrentIndex(index);
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A press that wanders is a drag, never a long press or a tap.
            if (m_pressRow >= 0 &&
                (mouse->position().toPoint() - m_pressAt).manhattanLength() > QApplication::startDragDistance()) {
                m_holdTimer->stop();
                // With the row gone, the coming release can't count as a tap, even if the pointer
                // returns to the tile.
                m_pressRow = -1;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            m_holdTimer->stop();
            // The press is copied and cleared before tileTapped() runs, since that can reload the
            // list or open a menu and must not find an old press.
            const int row = m_pressRow;
            const bool held = m_held;
            m_pressRow = -1;
            m_held = false;
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            // The release has to land on the item that was pressed, compared by id. If the item
            // moved in the meantime, its present row is the one passed on.
            if (!held && row >= 0 && index.isValid() && index.data(IdRole).toString() == m_pressId)
                tileTapped(index.row());
            return true;
        }
        case QEvent::MouseButtonDblClick:
            // A quick second click is a second tap, handled by its press and release.
            return true;
        default:
            break;
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_grid->currentIndex();
        // The keys do what a tap does: toggle while selecting, otherwise open the menu. Without a
        // current tile they go on to the view.
        if (current.isValid() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            tileTapped(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilerGridPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // applyTheme() sets the palette of the size label, not of the page, so it doesn't set off this
    // event again.
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

void FilerGridPage::applyTheme()
{
    const Theme theme = ThemeController::current();
    // Starts from the label's own palette so that just the text colour is replaced. The tiles and
    // the selection bar are painted by code, so they need no more than a repaint.
    QPalette ink = m_size->palette();
    ink.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    m_size->setPalette(ink);
    m_grid->viewport()->update();
    m_selectionBar->update();
}

} // namespace norvo
