/*
 * Merges the items of several Trash sources into one list with tick boxes, from which they can be
 * put back or deleted for good. load() asks the sources one after another and stores the sorted
 * rows in m_rows; redraw() then carries that state and m_ticked into the model, the buttons and
 * the labels. A toolbar action takes a snapshot of rows and goes through run(), which holds m_busy
 * while erase() or restore() hands each source its own rows, and then loads again. The actions are
 * coroutines and the view can be destroyed while one waits, so load() and the actions keep a
 * QPointer to it across their waits.
 */
#include "norvo_trash/ui/trash_view.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/file_icons.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/controls/norvo_text.h"
#include "norvo_ui/controls/norvo_tool_button.h"
#include "norvo_ui/controls/pull_to_refresh.h"
#include "norvo_ui/dialogs/norvo_dialogs.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/detach.h"

namespace norvo {

namespace {

// The qint64 cast makes the product 64-bit: 3600 * 1000000 is 3.6 billion, more than a 32-bit int
// can hold.
constexpr qint64 kMicrosPerHour = qint64(3600) * 1000000;
constexpr qint64 kMicrosPerDay = 24 * kMicrosPerHour;

// Only exactly 1 takes the singular, so zero reads "0 hours".
QString plural(qint64 n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

// "Could not put back "x": Permission denied: /home/u/a", and how many
// more failed; the full list goes to the log.
QString failureText(const char* verb, const QList<TrashFailure>& failed)
{
    // The list must not be empty, because first() has nothing to return then; callers test
    // failed.isEmpty() beforehand.
    const TrashFailure& first = failed.first();
    QString text = QStringLiteral("Could not ") + QLatin1String(verb) + QStringLiteral(" \"") + first.name +
                   QStringLiteral("\": ") + first.message;
    // Counts the failures beyond the one named: two in the list give "(and 1 other)", three give
    // "(and 2 others)".
    if (failed.size() > 1)
        text += QStringLiteral(" (and ") + plural(failed.size() - 1, "other", "others") + QLatin1Char(')');
    return text;
}

// Writes one log line per failure and nothing for an empty list, so erase() and restore() can call
// it without a test.
void logFailures(const char* verb, const QList<TrashFailure>& failed)
{
    for (const TrashFailure& f : failed)
        debugLog(QStringLiteral("trash"), QStringLiteral("could not ") + QLatin1String(verb) + QStringLiteral(" \"") +
                                              f.name + QStringLiteral("\": ") + f.message);
}

// Picks the rows belonging to one source by comparing pointers, and keeps their order. A batch
// that mixes sources is split this way before each source gets its share.
QList<TrashRow> rowsFrom(const QList<TrashRow>& rows, const TrashSource* source)
{
    QList<TrashRow> mine;
    for (const TrashRow& row : rows) {
        if (row.source == source)
            mine.append(row);
    }
    return mine;
}

/** @brief The plain row look: tick box, type icon, name and the subtitle under it. */
class TrashRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is the same for every row, which the view's setUniformItemSizes(true) depends on:
    // it measures one item and uses that size for the rest.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(200, 60);
    }

    // Lays the row out from left to right by moving x: the tick box starts 8 pixels inside r, the
    // type icon 36 further on, and the text 40 after that, so at r.left() + 84. In a 60-pixel row
    // the text area is 44 high, with the name in its upper half and the subtitle in its lower
    // half.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme& scheme = ThemeController::current().scheme;
        const Theme theme = ThemeController::current();
        // The view paints its rows with a shared painter, so the pen, brush, font and render hint
        // changed here must be undone by the restore() at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QRect r = option.rect.adjusted(8, 0, -8, 0);
        const bool ticked = index.data(TrashRowModel::TickedRole).toBool();
        // A tick outranks hovering: a row that is both gets the stronger primary tint, not the
        // faint hover one.
        if (ticked || (option.state & QStyle::State_MouseOver)) {
            QColor fill = ticked ? scheme.primary : scheme.onSurface;
            fill.setAlphaF(ticked ? 0.10 : 0.04);
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(r.adjusted(0, 2, 0, -2), 12, 12);
        }
        const int iconSize = 24;
        int x = r.left() + 8;
        const int cy = r.center().y();
        const QString box = ticked ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank");
        // The pixmap is requested at the paint device's pixel ratio so that the icon stays sharp
        // on scaled displays.
        painter->drawPixmap(x, cy - iconSize / 2,
                            IconFont::pixmap(box, ticked ? scheme.primary : scheme.onSurfaceVariant, iconSize,
                                             painter->device()->devicePixelRatioF()));
        x += iconSize + 12;
        // The icons of the Files tab: an item looks the same in both lists.
        const bool folder = index.data(TrashRowModel::FolderRole).toBool();
        const FileIcon icon = folder ? FileIcons::folder()
                                     : FileIcons::forName(index.data(Qt::DisplayRole).toString());
        painter->drawPixmap(x, cy - iconSize / 2,
                            IconFont::pixmap(icon.symbol, icon.colour.value_or(scheme.onSurfaceVariant), iconSize,
                                             painter->device()->devicePixelRatioF(), icon.style));
        x += iconSize + 16;
        const QRect text(x, r.top() + 8, r.right() - x - 8, r.height() - 16);
        painter->setPen(scheme.onSurface);
        painter->setFont(theme.text.bodyLarge.font());
        const QFontMetrics nameMetrics(painter->font());
        // Eliding in the middle keeps the end of a long name readable, where the file extension
        // is. The subtitle below is cut at its right end instead.
        painter->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle,
                                                 text.width()));
        painter->setPen(scheme.onSurfaceVariant);
        painter->setFont(theme.text.bodySmall.font());
        const QFontMetrics subMetrics(painter->font());
        painter->drawText(QRect(text.left(), text.center().y(), text.width(), text.height() / 2),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          subMetrics.elidedText(index.data(TrashRowModel::SubtitleRole).toString(),
                                                Qt::ElideRight, text.width()));
        painter->restore();
    }
};

/** @brief A one-pixel line in the theme's outline-variant, read when painted. */
class ThinDivider : public QWidget
{
public:
    using QWidget::QWidget;
    // The hint is tiny because the layout stretches the line to the full width and the constructor
    // fixes its height.
    QSize sizeHint() const override { return QSize(1, 1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ThemeController::current().scheme.outlineVariant);
    }
};

} // namespace

// Works with whole units that are cut off, not rounded: 6 days and 23 hours gives "in 6 days", 25
// hours gives "in 1 day", and 59 minutes gives "in 0 hours".
QString trashGoesIn(const QDateTime& goesAt, const QDateTime& now)
{
    const qint64 d = (goesAt.toMSecsSinceEpoch() - now.toMSecsSinceEpoch()) * 1000;
    const qint64 days = d / kMicrosPerDay;
    if (days >= 1)
        return QStringLiteral("in ") + plural(days, "day", "days");
    // Once goesAt has passed, d is negative, and the lower bound turns it into 0 hours instead of
    // a negative count.
    const qint64 hours = std::clamp<qint64>(d / kMicrosPerHour, 0, 24);
    return QStringLiteral("in ") + plural(hours, "hour", "hours");
}

// The size is left out when the row has none or no sizeText was given, and the place when it is
// empty; the time is there in every case. If sizeText returns "2 MB", a full line is "2 MB · from
// Documents · goes in 6 days".
QString trashRowSubtitle(const TrashRow& row, const std::function<QString(qint64)>& sizeText,
                         const QDateTime& now)
{
    QStringList parts;
    if (row.size && sizeText)
        parts << sizeText(*row.size);
    if (!row.place.isEmpty())
        parts << QStringLiteral("from ") + row.place;
    parts << QStringLiteral("goes ") + trashGoesIn(row.goesAt, now);
    return parts.join(QStringLiteral(" · "));
}

// The text is taken by value so that the coroutine has its own copy while the dialog is open.
QCoro::Task<bool> confirmTrashErase(QWidget* context, QString what)
{
    co_return co_await norvoConfirm(context, QStringLiteral("Delete ") + what + QStringLiteral(" forever?"));
}

// ------------------------------------------------------------ model

TrashRowModel::TrashRowModel(QObject* parent) : QAbstractListModel(parent) {}

// The two lists run in parallel: subtitles[i] belongs to rows[i]. The ticks are not touched here,
// so redraw() calls setTicked() afterwards.
void TrashRowModel::setRows(QList<TrashRow> rows, QList<QString> subtitles)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_subtitles = std::move(subtitles);
    endResetModel();
}

void TrashRowModel::setTicked(const QSet<QString>& ticked)
{
    m_ticked = ticked;
    refreshTicks();
}

// Announces the whole range but names just TickedRole, so the view repaints without a model reset.
// With no rows there is no valid first or last index to announce, hence the test.
void TrashRowModel::refreshTicks()
{
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {TickedRole});
}

// A flat list has no children, so a valid parent must report zero rows.
int TrashRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TrashRowModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TrashRow& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return row.name;
    case Qt::ToolTipRole: return row.name;
    // value() gives an empty string if there is no subtitle at this position, where at() would
    // require one.
    case SubtitleRole: return m_subtitles.value(index.row());
    case FolderRole: return row.folder;
    case TickedRole: return m_ticked.contains(row.id);
    default: return {};
    }
}

// ------------------------------------------------------------ view

NorvoTrashView::NorvoTrashView(Settings settings, QWidget* parent)
    : QWidget(parent), m_settings(std::move(settings)), m_model(new TrashRowModel(this)),
      m_stack(new QStackedWidget(this)), m_countLabel(new QLabel(this)), m_progress(new QProgressBar(this)),
      m_list(new QListView(this)), m_emptyLabel(new QLabel(tr("The Trash is empty."), this)),
      m_tickAll(new NorvoToolButton(QStringLiteral("check_box_outline_blank"), tr("Tick all"), tr("Tick every item"))),
      m_putBack(new NorvoToolButton(QStringLiteral("restore_from_trash"), tr("Put back"),
                                    tr("Put the ticked items back where they were"))),
      m_delete(new NorvoToolButton(QStringLiteral("delete_forever"), tr("Delete forever"),
                                   tr("Delete the ticked items for good"))),
      m_empty(new NorvoToolButton(QStringLiteral("delete_sweep"), tr("Empty Trash"),
                                  tr("Delete everything in the Trash for good"))),
      m_refresh(new NorvoToolButton(QStringLiteral("refresh"), tr("Refresh"), tr("Look for new items")))
{
    // The construction order matters at the end: widgets and connections must exist before the
    // first redraw() and load.
    setObjectName(QStringLiteral("norvoTrashView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 0);
    layout->setSpacing(8);

    auto* note = new QLabel(m_settings.note, this);
    note->setWordWrap(true);
    const TextLook caption = NorvoText::captionOf(this);
    note->setFont(caption.font);
    note->setProperty("norvoText", QStringLiteral("bodySmall"));
    layout->addWidget(note);

    // The toolbar scrolls sideways when the window is narrow.
    auto* toolbar = new QWidget;
    auto* toolLayout = new QHBoxLayout(toolbar);
    toolLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->setSpacing(4);
    // The buttons were created without a parent; adding them to this layout makes the toolbar
    // widget their owner, and setWidget() below passes the toolbar to the scroll area.
    for (auto* button : {m_tickAll, m_putBack, m_delete, m_empty, m_refresh})
        toolLayout->addWidget(button);
    toolLayout->addStretch(1);
    auto* toolScroll = new QScrollArea(this);
    toolScroll->setWidget(toolbar);
    toolScroll->setWidgetResizable(true);
    toolScroll->setFrameShape(QFrame::NoFrame);
    toolScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is measured once the buttons are in the layout; before that the size hint would
    // not include them.
    toolScroll->setFixedHeight(toolbar->sizeHint().height() + 8);
    layout->addWidget(toolScroll);

    m_countLabel->setProperty("norvoText", QStringLiteral("labelMedium"));
    // Its line is kept while hidden: the first tick must not push every row
    // down under the pointer.
    QSizePolicy countPolicy = m_countLabel->sizePolicy();
    countPolicy.setRetainSizeWhenHidden(true);
    m_countLabel->setSizePolicy(countPolicy);
    layout->addWidget(m_countLabel);
    // An equal minimum and maximum of 0 puts the bar into its endless busy mode, since an action
    // reports no percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    layout->addWidget(m_progress);
    auto* divider = new ThinDivider(this);
    divider->setFixedHeight(1);
    layout->addWidget(divider);

    // First load: only a spinner. Afterwards: the list, or the empty text.
    auto* spinnerPage = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addStretch(1);
    spinnerLayout->addWidget(new NorvoBusyDot(spinnerPage), 0, Qt::AlignHCenter);
    spinnerLayout->addStretch(1);
    auto* listPage = new QWidget;
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addSpacing(0);
    m_emptyLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_emptyLabel->setContentsMargins(0, 32, 0, 0);
    listLayout->addWidget(m_emptyLabel);
    listLayout->addWidget(m_list, 1);
    // The order of insertion sets the page numbers that redraw() uses: 0 is the spinner, 1 the
    // list with its empty text.
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(listPage);
    layout->addWidget(m_stack, 1);

    m_list->setModel(m_model);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The view's own selection is switched off because m_ticked alone records what the user has
    // chosen.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    // The list does not take ownership of a delegate set on it, so m_list is passed as the parent
    // that will delete it.
    m_list->setItemDelegate(m_settings.rowDelegate ? m_settings.rowDelegate(m_list)
                                                   : new TrashRowDelegate(m_list));
    PullToRefresh::attach(m_list, [this] { startLoad(); });
    // A click anywhere on a row toggles its tick, not just one on the box.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < m_model->rows().size())
            tick(m_model->rows().at(index.row()));
    });

    connect(m_tickAll, &NorvoToolButton::clicked, this, [this] { startAction(tickAll()); });
    connect(m_putBack, &NorvoToolButton::clicked, this, [this] { startAction(putBackTicked()); });
    connect(m_delete, &NorvoToolButton::clicked, this, [this] { startAction(deleteTicked()); });
    connect(m_empty, &NorvoToolButton::clicked, this, [this] { startAction(emptyTrash()); });
    // The keys of a desktop list: Delete asks as "Delete forever" does, Ctrl+A ticks every row.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    // Limits the key to when the focus is in this view or one of its children, so Delete pressed
    // elsewhere in the window does not start an erase here. The shortcut bypasses the button's
    // enabled state; deleteTicked() does its own check for ticks and m_busy.
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] { startAction(deleteTicked()); });
    auto* tickAllKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    tickAllKey->setContext(Qt::WidgetWithChildrenShortcut);
    // Unlike tickAll(), this only adds ticks, so pressing Ctrl+A twice leaves every row ticked.
    connect(tickAllKey, &QShortcut::activated, this, [this] {
        for (const TrashRow& row : rows())
            m_ticked.insert(row.id);
        redraw();
    });
    connect(m_refresh, &NorvoToolButton::clicked, this, [this] { startLoad(); });

    for (TrashSource* source : m_settings.sources)
        connect(source, &TrashSource::changed, this, &NorvoTrashView::sourceChanged);
    // With m_rows still unset, this shows the spinner page and disables the buttons before the
    // first load has any result.
    redraw();
    startLoad();
}

NorvoTrashView::~NorvoTrashView() = default;

// Signal handlers cannot await, so the coroutines they start are handed over here instead of being
// waited for.
void NorvoTrashView::startAction(QCoro::Task<void> task)
{
    detach(std::move(task), "trash");
}

void NorvoTrashView::startLoad()
{
    startAction(load());
}

// Changes reported during an action are skipped, because run() loads by itself once the action has
// returned. Otherwise a source that reports while rows are being removed would start loads in the
// middle of it.
void NorvoTrashView::sourceChanged()
{
    if (!m_busy)
        startLoad();
}

QCoro::Task<void> NorvoTrashView::load()
{
    // A second call does not wait for the running load: it leaves a note in m_again and returns at
    // once. Since that is a flag and not a counter, three calls during one pass still cause a
    // single further pass.
    if (m_loading) {
        m_again = true;
        co_return;
    }
    QPointer<NorvoTrashView> self(this);
    m_loading = true;
    try {
        do {
            // Cleared before the sources are asked, so that a request arriving during this pass
            // survives until the loop condition reads it.
            m_again = false;
            QList<TrashRow> rows;
            for (QPointer<TrashSource> source : m_settings.sources) {
                if (!source)
                    continue;
                // A source that throws a std::exception is logged and adds no rows, while the
                // others still appear. Anything else thrown reaches the outer handler and ends the
                // load.
                try {
                    rows.append(co_await source->rows());
                } catch (const std::exception& e) {
                    debugLog(QStringLiteral("trash"), QString::fromUtf8(e.what()));
                }
                // The loop walks a list that belongs to the view, so it must stop here if the view
                // was destroyed during the wait.
                if (!self)
                    co_return;
            }
            // Puts the latest `at` first. The sort is stable, so rows with equal times stay in the
            // order of the sources in the settings.
            std::stable_sort(rows.begin(), rows.end(),
                             [](const TrashRow& a, const TrashRow& b) { return a.at > b.at; });
            // The tab is built only while shown, so a view that still
            // exists is a view on screen.
            if (!self)
                co_return;
            m_rows = std::move(rows);
            redraw();
        } while (m_again);
    } catch (...) {
        // Without this reset, every later load() would take the branch at the top and no load
        // would run again.
        if (self)
            m_loading = false;
        throw;
    }
    // Reached only while the view exists, because the paths on which it is gone have already
    // returned.
    m_loading = false;
}

// Brings every widget in line with m_rows, m_ticked and m_busy. Whoever changes one of these calls
// it afterwards; it can be repeated freely.
void NorvoTrashView::redraw()
{
    if (!m_rows) {
        m_stack->setCurrentIndex(0);
    } else {
        // Ticks of rows that are gone go with them.
        QSet<QString> ids;
        for (const TrashRow& row : *m_rows)
            ids.insert(row.id);
        m_ticked.intersect(ids);
        const QDateTime now = Clock::now();
        QList<QString> subtitles;
        for (const TrashRow& row : *m_rows)
            subtitles << trashRowSubtitle(row, m_settings.sizeText, now);
        // The model is reset only when the ids or their order differ. A mere tick leaves them
        // equal, so the view keeps its current item and layout and just the ticks are repainted.
        if (m_model->rows().size() != m_rows->size() ||
            !std::equal(m_model->rows().begin(), m_model->rows().end(), m_rows->begin(),
                        [](const TrashRow& a, const TrashRow& b) { return a.id == b.id; }))
            m_model->setRows(*m_rows, subtitles);
        m_model->setTicked(m_ticked);
        m_stack->setCurrentIndex(1);
        m_emptyLabel->setVisible(m_rows->isEmpty());
        m_list->setVisible(!m_rows->isEmpty());
    }
    const int count = int(rows().size());
    // Comparing the sizes is enough because the intersection above removed ticks of unknown ids.
    // With 3 rows, 3 ticks give "Untick all" and 2 give "Tick all"; an empty list does not count
    // as all ticked.
    const bool allTicked = count > 0 && m_ticked.size() == count;
    m_tickAll->setText(allTicked ? tr("Untick all") : tr("Tick all"));
    m_tickAll->setProperty("norvoIcon", allTicked ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"));
    m_tickAll->setEnabled(count > 0);
    m_putBack->setEnabled(!m_ticked.isEmpty() && !m_busy);
    m_delete->setEnabled(!m_ticked.isEmpty() && !m_busy);
    m_empty->setEnabled(count > 0 && !m_busy);
    m_refresh->setEnabled(!m_busy);
    m_countLabel->setVisible(!m_ticked.isEmpty());
    m_countLabel->setText(QString::number(m_ticked.size()) + tr(" ticked"));
    // The colour is read from the theme at each redraw, so after a theme change the label picks it
    // up the next time this runs.
    QPalette p = m_countLabel->palette();
    p.setColor(QPalette::WindowText, ThemeController::current().scheme.primary);
    m_countLabel->setPalette(p);
    m_progress->setVisible(m_busy);
}

// The row may be a reference into the model's own list, as it is for a click. Don't use it after
// redraw(), which can replace that list.
void NorvoTrashView::tick(const TrashRow& row)
{
    if (m_ticked.contains(row.id))
        m_ticked.remove(row.id);
    else
        m_ticked.insert(row.id);
    redraw();
}

// Returns copies in list order, so the result stays the same if the ticks or rows change later.
QList<TrashRow> NorvoTrashView::tickedRows() const
{
    QList<TrashRow> result;
    for (const TrashRow& row : rows()) {
        if (m_ticked.contains(row.id))
            result.append(row);
    }
    return result;
}

// A partial choice is completed first: with 2 of 5 rows ticked, one press ticks all 5 and the next
// clears them. Nothing here suspends; it is a task so that it can be started and awaited like the
// other actions.
QCoro::Task<void> NorvoTrashView::tickAll()
{
    const QList<TrashRow> all = rows();
    if (!all.isEmpty() && m_ticked.size() == all.size()) {
        m_ticked.clear();
    } else {
        for (const TrashRow& row : all)
            m_ticked.insert(row.id);
    }
    redraw();
    co_return;
}

// Wraps an action in the busy state. The function is taken by value because a lambda coroutine
// reads its captures from the closure, which must therefore live in this frame until the action
// ends.
QCoro::Task<void> NorvoTrashView::run(std::function<QCoro::Task<void>()> action)
{
    QPointer<NorvoTrashView> self(this);
    m_busy = true;
    redraw();
    try {
        co_await action();
    } catch (...) {
        // The busy state must also end on failure, or the action buttons would stay disabled. The
        // exception then goes on to the caller, and the steps after the action are skipped.
        if (self) {
            m_busy = false;
            redraw();
        }
        throw;
    }
    if (self) {
        // Cleared before the load below, so that a change reported during that load is passed on
        // by sourceChanged() and leads to another pass.
        m_busy = false;
        redraw();
    }
    if (m_settings.onChanged)
        m_settings.onChanged();
    // Awaited so that, if no other load is already running, the caller continues with the list up
    // to date.
    if (self)
        co_await load();
}

// Starts without a confirmation and, unlike the two deletes, reports success as well as failure.
QCoro::Task<void> NorvoTrashView::putBackTicked()
{
    const QList<TrashRow> rows = tickedRows();
    if (rows.isEmpty() || m_busy)
        co_return;
    QPointer<NorvoTrashView> self(this);
    TrashOutcome outcome;
    // The lambda refers to local variables of this coroutine; they stay alive because run() is
    // awaited here and not detached.
    co_await run([&]() -> QCoro::Task<void> { outcome = co_await restore(rows); });
    // If the view was hidden in the meantime, the result is not shown; failures are in the log by
    // then.
    if (!self || !isVisible())
        co_return;
    QString message = QStringLiteral("Put back ") + plural(outcome.done, "item", "items") + QLatin1Char('.');
    // With 3 items done and one failed, the text is "Put back 3 items." followed by the failure.
    // With none done, the failure stands alone, without a "Put back 0 items." before it.
    if (!outcome.failed.isEmpty())
        message = outcome.done > 0 ? message + QLatin1Char(' ') + failureText("put back", outcome.failed)
                                   : failureText("put back", outcome.failed);
    NotificationBar::show(this, message);
}

QCoro::Task<void> NorvoTrashView::deleteTicked()
{
    // Taken before the question is asked, so exactly the rows the user confirmed are erased, even
    // if the ticks change while the dialog is open.
    const QList<TrashRow> rows = tickedRows();
    if (rows.isEmpty() || m_busy)
        co_return;
    QPointer<NorvoTrashView> self(this);
    // One row is called by its name in quotes, several by their number, as in "Delete 3 items
    // forever?".
    const QString what = rows.size() == 1
                             ? QString(QLatin1Char('"') + rows.first().name + QLatin1Char('"'))
                             : QString(QString::number(rows.size()) + QStringLiteral(" items"));
    const bool sure = co_await confirmTrashErase(this, what);
    if (!sure || !self)
        co_return;
    TrashOutcome outcome;
    co_await run([&]() -> QCoro::Task<void> { outcome = co_await erase(rows); });
    // Success stays silent, since the rows disappear from the list; only failures bring up a
    // message.
    if (self && isVisible() && !outcome.failed.isEmpty())
        NotificationBar::show(this, failureText("delete", outcome.failed));
}

QCoro::Task<void> NorvoTrashView::emptyTrash()
{
    // "Everything" means the rows of the last finished load, whether ticked or not. Items that a
    // source gains after this snapshot are not part of it.
    const QList<TrashRow> all = rows();
    if (all.isEmpty() || m_busy)
        co_return;
    QPointer<NorvoTrashView> self(this);
    const bool sure = co_await confirmTrashErase(this, QStringLiteral("everything in the Trash"));
    if (!sure || !self)
        co_return;
    TrashOutcome outcome;
    co_await run([&]() -> QCoro::Task<void> { outcome = co_await erase(all); });
    if (self && isVisible() && !outcome.failed.isEmpty())
        NotificationBar::show(this, failureText("delete", outcome.failed));
}

// Calls the sources one after another, each once with all its rows, and adds their results into
// one outcome. The list is a parameter by value, so it lives in the coroutine for as long as the
// sources need.
QCoro::Task<TrashOutcome> NorvoTrashView::erase(QList<TrashRow> rows)
{
    TrashOutcome outcome;
    for (QPointer<TrashSource> source : m_settings.sources) {
        const QList<TrashRow> mine = rowsFrom(rows, source);
        // A source without rows in this batch is not called at all.
        if (source && !mine.isEmpty())
            outcome += co_await source->eraseRows(mine);
    }
    // The log gets every failure here, because the message shown to the user names just the first.
    logFailures("delete", outcome.failed);
    co_return outcome;
}

// The counterpart of erase(), with the same split by source and the same summing, but through
// restoreRows(). The summed done count becomes the number in the "Put back" message.
QCoro::Task<TrashOutcome> NorvoTrashView::restore(QList<TrashRow> rows)
{
    TrashOutcome outcome;
    for (QPointer<TrashSource> source : m_settings.sources) {
        const QList<TrashRow> mine = rowsFrom(rows, source);
        if (source && !mine.isEmpty())
            outcome += co_await source->restoreRows(mine);
    }
    logFailures("put back", outcome.failed);
    co_return outcome;
}


} // namespace norvo
