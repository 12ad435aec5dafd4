/*
 * Builds a scrolling page of cards and keeps their texts in step with the PhotoFiler it is given.
 * The constructor makes the cards first and then calls refresh(), which rereads the filer for the
 * counts and lines; later changes of the filer, the library or the bin count pass through
 * refresh() too. start() and resumed() bring the filer's lists up to date and hand over to
 * afterLoad(), which may purge and may open the filer. These coroutines hold a QPointer to the
 * tab, which can be deleted while they wait. m_filerOpen prevents a second filer, s_lastPurgeDay a
 * second purge on one day.
 */
#include "norvo_filer/ui/photo_filer_tab.h"

#include <exception>
#include <functional>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>

#include "norvo_ui/controls/pull_to_refresh.h"
#include <QTime>
#include <QVBoxLayout>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/filer_page_routes.h"
#include "norvo_media/services/media_library.h"
#include "norvo_media_library/desktop_media_library.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/group_digits.h"
#include "norvo_ui/controls/norvo_bevel.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/controls/norvo_symbol.h"
#include "norvo_ui/controls/pop_button.h"
#include "norvo_ui/navigation/nav_history.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/detach.h"
#include "platform/device.h"
#include "platform/time_format.h"

namespace norvo {

// Empty until the first purge of the run. An empty optional is unequal to any string, so the
// comparison in afterLoad() needs no separate check for it.
std::optional<QString> PhotoFilerTab::s_lastPurgeDay;

namespace {

// Marks the labels drawn in the theme's secondary ink.
constexpr const char* kSecondary = "norvoSecondaryInk";

void logFailure(const char* prefix, const std::exception& e)
{
    debugLog(QString::fromLatin1(prefix), QString::fromUtf8(e.what()));
}

// Changes a copy of the widget's own palette and puts it back, so the other roles stay. The
// disabled group is left as it is.
void setInk(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, colour);
    widget->setPalette(palette);
}

// Handed to the symbols as a function of the scheme rather than as a fixed colour, so their ink is
// not tied to the scheme in force when the row is built.
QColor variantInk(const ColorScheme& s)
{
    return s.onSurfaceVariant;
}

/** @brief One entry into the filer's lists: symbol, title, a line under it and the count at the end. */
class EntryRow : public QAbstractButton
{
public:
    EntryRow(const QString& icon, const QString& title, const QString& line, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setAccessibleName(title);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 20, 12);
        row->setSpacing(16);
        row->addWidget(new NorvoSymbol(icon, variantInk, 24, this));
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = new QLabel(title, this);
        name->setProperty("norvoText", QStringLiteral("titleMedium"));
        texts->addWidget(name);
        m_line = new QLabel(line, this);
        m_line->setProperty("norvoText", QStringLiteral("bodyMedium"));
        m_line->setProperty(kSecondary, true);
        m_line->setWordWrap(true);
        texts->addWidget(m_line);
        row->addLayout(texts, 1);
        m_count = new QLabel(QStringLiteral("0"), this);
        m_count->setObjectName(QStringLiteral("count"));
        m_count->setProperty("norvoText", QStringLiteral("titleMedium"));
        row->addWidget(m_count);
        // Lets presses and hovering over the texts reach the row itself, so the whole width acts
        // as one button.
        for (QLabel* label : findChildren<QLabel*>())
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QLabel* count() const { return m_count; }
    QLabel* line() const { return m_line; }

protected:
    // Draws just the state layer, 12% ink while pressed and 8% under the pointer; the symbol and
    // the labels are child widgets that paint themselves on top.
    void paintEvent(QPaintEvent*) override
    {
        if (!(underMouse() || isDown()))
            return;
        QColor layer = ThemeController::current().scheme.onSurface;
        layer.setAlphaF(isDown() ? 0.12f : 0.08f);
        QPainter(this).fillRect(rect(), layer);
    }
    void enterEvent(QEnterEvent* event) override
    {
        // The layer depends on underMouse(), so the row is repainted when the pointer enters and
        // again when it leaves.
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    QLabel* m_line;
    QLabel* m_count;
};

/** @brief A hairline between entries, in the theme's outline-variant colour. */
class Divider : public QWidget
{
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect().adjusted(16, 0, -16, 0), ThemeController::current().scheme.outlineVariant);
    }
};

// Prefers the navigator registered with NavHistory and falls back to the one found from the
// widget. The result may be null, so callers test it before pushing a page.
Navigator* pageStack(const QWidget* context)
{
    if (Navigator* root = NavHistory::instance().navigator())
        return root;
    return Navigator::of(context);
}

} // namespace

PhotoFilerTab::PhotoFilerTab(PhotoFiler& filer, QWidget* parent) : QWidget(parent), m_filer(filer)
{
    setObjectName(QStringLiteral("photoFilerTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    // The cards' shadows take some of the room around them.
    const QMargins shadow = NorvoBevel::shadowRoom();
    // Takes the shadow's room off the margin so that a card's visible edge stays 16 from the side:
    // with a shadow of 6 on the left, the layout's margin is 10 and the card brings the other 6
    // itself.
    column->setContentsMargins(16 - shadow.left(), 16 - shadow.top(), 16 - shadow.right(), 16);
    column->setSpacing(0);
    // There is no notice on a phone that already has access to its photos; the column then starts
    // with the filer card.
    if (QWidget* notice = noticeCard())
        column->addWidget(notice);
    column->addWidget(filerCard());
    column->addWidget(entries());
    column->addStretch(1);
    scroll->setWidget(list);
    outer->addWidget(scroll);
    PullToRefresh::attach(scroll, [this] {
        // The filer is passed as a parameter, not captured: a coroutine's captures live in the
        // lambda object, which is gone once this callback returns, while its parameters are kept
        // in the coroutine's own frame.
        auto refreshing = [](PhotoFiler& filer) -> QCoro::Task<void> {
            try {
                co_await filer.refresh();
            } catch (const std::exception& e) {
                debugLog(QStringLiteral("photo filer"), QString::fromUtf8(e.what()));
            }
        };
        // The task is dropped on purpose of not waiting: a QCoro task starts at once and runs on
        // without its handle. With nobody awaiting it, its exceptions have to be caught inside.
        refreshing(m_filer);
    });

    connect(&m_filer, &PhotoFiler::changed, this, &PhotoFilerTab::refresh);
    // The library's folders are a setting: the notice follows them.
    connect(&MediaLibrary::instance(), &MediaLibrary::changed, this, &PhotoFilerTab::refresh);
    // Without an active controller the tab keeps the colours it gets from applyTheme() below.
    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, &PhotoFilerTab::applyTheme);
    // Must come after the cards are built, since refresh() writes to their labels and button
    // without testing the pointers. m_notice is the exception, as it is not made in each case.
    refresh();
    applyTheme();
}

// Chooses between three outcomes: off the phone a text about where photos come from, on a phone
// without access a request with a button, and otherwise null. Only the first sets m_notice, which
// is why refresh() tests it.
QWidget* PhotoFilerTab::noticeCard()
{
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    if (!Device::runsOnPhone()) {
        row->addWidget(new NorvoSymbol(QStringLiteral("info"), variantInk, 24, body), 0,
                       Qt::AlignTop);
        auto* text = new QLabel(tr(kDesktopNotice), body);
        text->setObjectName(QStringLiteral("filerNotice"));
        m_notice = text;
        text->setWordWrap(true);
        text->setProperty("norvoText", QStringLiteral("bodyLarge"));
        row->addWidget(text, 1);
        return new NorvoBevel(body);
    }
    if (!MediaLibrary::instance().needsAccess()) {
        // The body has no parent yet, so nothing else would free it on this path.
        delete body;
        return nullptr;
    }
    row->addWidget(new NorvoSymbol(QStringLiteral("photo_library"), variantInk, 24, body), 0,
                   Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* title = new QLabel(tr("Allow access to your photos and videos"), body);
    title->setProperty("norvoText", QStringLiteral("titleMedium"));
    title->setWordWrap(true);
    texts->addWidget(title);
    texts->addWidget(new QLabel(tr("The Photo Filer needs it to show them"), body));
    row->addLayout(texts, 1);
    auto* allowButton = new QPushButton(tr("Allow"), body);
    allowButton->setProperty("norvoButton", QStringLiteral("filled"));
    allowButton->setMinimumSize(64, 40);
    // The click handler cannot wait, so the coroutine is detached; allowAccess() watches for the
    // tab's deletion by itself.
    connect(allowButton, &QPushButton::clicked, this, [this] { detach(allowAccess(), "photo filer"); });
    row->addWidget(allowButton);
    return new NorvoBevel(body);
}

// Leaves the daily line and the button's text blank; refresh() fills them and decides whether the
// button is enabled and the spinner visible.
QWidget* PhotoFilerTab::filerCard()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new NorvoSymbol(
        QStringLiteral("photo_library"), [](const ColorScheme& s) { return s.primary; }, 28, body));
    auto* title = new QLabel(tr("Photo Filer"), body);
    title->setProperty("norvoText", QStringLiteral("titleLarge"));
    head->addWidget(title);
    m_spinner = new NorvoBusyDot(body);
    m_spinner->setFixedSize(16, 16);
    head->addWidget(m_spinner);
    head->addStretch(1);
    column->addLayout(head);

    m_dailyLine = new QLabel(body);
    m_dailyLine->setObjectName(QStringLiteral("filerDailyLine"));
    m_dailyLine->setWordWrap(true);
    m_dailyLine->setProperty("norvoText", QStringLiteral("bodyMedium"));
    m_dailyLine->setProperty(kSecondary, true);
    column->addWidget(m_dailyLine);
    column->addSpacing(4);

    m_fileAll = new PopButton(QString(), QStringLiteral("swipe"), false, body);
    m_fileAll->setObjectName(QStringLiteral("fileAll"));
    // Passes true for the whole backlog of unfiled items, where afterLoad() passes false for the
    // day's queue.
    connect(m_fileAll, &QAbstractButton::clicked, this, [this] { detach(openFiler(true), "photo filer"); });
    column->addWidget(m_fileAll, 0, Qt::AlignLeft);
    return new NorvoBevel(body);
}

QWidget* PhotoFilerTab::entries()
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);

    auto* unfiled = new EntryRow(QStringLiteral("inbox"), tr("Unfiled"), tr("Every photo and video not filed yet"));
    auto* keep = new EntryRow(QStringLiteral("task_alt"), tr("Keep"), tr(kKeepLine));
    // Kept so that refresh() can replace the phone's wording with the name of the keep folder on a
    // desktop.
    m_keepLine = keep->line();
    auto* trash = new EntryRow(QStringLiteral("delete"), tr("Trash"), tr("Kept for a week, then deleted for good"));
    m_unfiledCount = unfiled->count();
    m_keepCount = keep->count();
    m_trashCount = trash->count();
    column->addWidget(unfiled);
    column->addWidget(new Divider);
    column->addWidget(keep);
    column->addWidget(new Divider);
    column->addWidget(trash);

    // The providers read the filer's lists on every ask, so an open grid sees today's lists.
    PhotoFiler* filer = &m_filer;
    // The inner lambda holds the filer and not the tab, so a grid that is still open does not
    // depend on the tab. The filer itself has to outlive the pages that use it.
    connect(unfiled, &QAbstractButton::clicked, this,
            [this, filer] { openGrid(tr("Unfiled"), [filer] { return filer->unfiled(); }); });
    connect(keep, &QAbstractButton::clicked, this,
            [this, filer] { openGrid(tr("Keep"), [filer] { return filer->filedItems(); }, true); });
    // Opens no grid here: the tap is passed on as a signal, and whoever listens decides what to
    // show.
    connect(trash, &QAbstractButton::clicked, this, &PhotoFilerTab::trashRequested);
    return new NorvoBevel(body);
}

// Joins the names with commas and puts "and" before the last. For A, B and C the loop adds ", B"
// at i = 1 and " and C" at i = 2, giving "A, B and C"; a single name skips the loop. An empty list
// gets a sentence of its own, which also keeps constFirst() from being called on it.
QString PhotoFilerTab::libraryNotice(const QStringList& places)
{
    if (places.isEmpty())
        return tr("No photo folders are chosen. Add one in Settings.");
    QString named = places.constFirst();
    for (int i = 1; i < places.size(); ++i)
        named += (i == places.size() - 1 ? tr(" and ") : QStringLiteral(", ")) + places.at(i);
    return tr("Photos and videos from ") + named + tr(", on this computer. Change the folders in Settings.");
}

// Rewrites the texts from the filer's present state instead of tracking what changed, so it can be
// called at any time after construction and any number of times.
void PhotoFilerTab::refresh()
{
    const QString time = formatTimeOfDay(QTime(m_filer.hour(), m_filer.minute()));
    m_dailyLine->setText(m_filer.askDaily()
                             ? tr("Every day at ") + time + tr(", file the day's photos, videos and screenshots.")
                             : tr("The daily ask is off (settings)."));
    m_spinner->setVisible(m_filer.refreshing());

    // Read once, so the button and the Unfiled entry show the same number. 1 gives "File 1 unfiled
    // item", 2 gives "File 2 unfiled items", and 0 gives "Nothing to file" on a disabled button.
    const qint64 unfiled = m_filer.unfiled().size();
    m_fileAll->setText(unfiled > 0 ? tr("File ") + groupDigits(unfiled) + tr(" unfiled ") +
                                         (unfiled == 1 ? tr("item") : tr("items"))
                                   : tr("Nothing to file"));
    m_fileAll->setEnabled(unfiled > 0);
    // The new text may need another width, and the layout has to ask for the size again.
    m_fileAll->updateGeometry();

    m_unfiledCount->setText(groupDigits(unfiled));
    m_keepCount->setText(groupDigits(m_filer.filedItems().size()));

    // On a desktop the photos are the user's own folders: the texts that
    // speak of a phone would be wrong there.
    if (auto* desktop = qobject_cast<DesktopMediaLibrary*>(&MediaLibrary::instance())) {
        // Reached only with a desktop library. With any other, the notice and the Keep line stay
        // as they were built.
        QStringList places;
        for (const QString& folder : desktop->folders())
            places.append(desktop->placeOf(folder));
        if (m_notice)
            m_notice->setText(libraryNotice(places));
        // May be empty, when no keep folder is set; the line then says that kept items stay in
        // place.
        const auto keepFolder = m_filer.keepFolder();
        m_keepLine->setText(keepFolder ? tr("Kept in ") + desktop->placeOf(*keepFolder)
                                       : tr("Kept, where they are on this computer"));
    }
    // Adds two separate stores: 3 items in the bin and 2 in the filer's own deleted list show as
    // 5. The cast makes the sum 64 bits wide.
    m_trashCount->setText(groupDigits(qint64(m_binCount) + m_filer.inDeleted().size()));
}

// setInk() writes a fixed colour into the palette of each marked label, so this has to run again
// whenever the theme changes.
void PhotoFilerTab::applyTheme()
{
    const ColorScheme& scheme = ThemeController::current().scheme;
    // Secondary lines are marked rather than found by class: the rows carry no meta-object of their own.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property(kSecondary).toBool())
            setInk(label, scheme.onSurfaceVariant);
    update();
}

// The bin is counted elsewhere, so the number is stored for the refreshes that the filer or the
// library sets off later.
void PhotoFilerTab::setBinCount(int count)
{
    m_binCount = count;
    refresh();
}

void PhotoFilerTab::resetLastPurgeDayForTesting()
{
    s_lastPurgeDay.reset();
}

// Failures of both steps end in the same handler, which logs without touching the tab, as the tab
// may be gone by then.
QCoro::Task<void> PhotoFilerTab::start()
{
    QPointer<PhotoFilerTab> self(this);
    try {
        auto loading = m_filer.load();
        co_await std::move(loading);
        // While the load was awaited the tab may have been deleted. The coroutine's frame survives
        // that, but its members do not, so nothing of the tab may be used before this test.
        if (!self)
            co_return;
        auto checking = afterLoad();
        co_await std::move(checking);
    } catch (const std::exception& e) {
        logFailure("photo filer", e);
    }
}

QCoro::Task<void> PhotoFilerTab::resumed()
{
    // A return to the foreground before the first load has finished is left to start(), which
    // makes the same checks once that load is done.
    if (!m_filer.loaded())
        co_return;
    QPointer<PhotoFilerTab> self(this);
    try {
        auto refreshing = m_filer.refresh();
        co_await std::move(refreshing);
        if (!self)
            co_return;
        auto checking = afterLoad();
        co_await std::move(checking);
    } catch (const std::exception& e) {
        logFailure("photo filer", e);
    }
}

// Shared end of start() and resumed(): first the purge, then the daily ask, so the message about
// deleted items is shown before the filer opens over the page.
QCoro::Task<void> PhotoFilerTab::afterLoad()
{
    QPointer<PhotoFilerTab> self(this);
    const QString today = PhotoFiler::dayOf(Clock::now());
    // An empty listing may be an unreachable library: nothing to purge, and
    // the day stays open for a later listing that has items.
    if (today != s_lastPurgeDay && !m_filer.items().isEmpty()) {
        // Marked before the purge is awaited. Another tab or a resumed() that runs during the wait
        // then finds the day taken and does not start a second purge.
        s_lastPurgeDay = today;
        auto purging = m_filer.purge();
        const int purged = co_await std::move(purging);
        // The purge itself does not need the tab, but the message is shown on it, so both the
        // count and the tab are tested.
        if (purged > 0 && self)
            NotificationBar::show(self, QString::number(purged) + QStringLiteral(" ") +
                                            (purged == 1 ? tr("item") : tr("items")) +
                                            tr(" in Trash for a week deleted for good."));
    }
    // The order of the test matters: m_filer is read through the tab, which may have been deleted
    // during the purge.
    if (self && m_filer.due()) {
        auto opening = openFiler(false);
        co_await std::move(opening);
    }
}

QCoro::Task<void> PhotoFilerTab::openFiler(bool all)
{
    // Covers both ways in: a tap on the button while the daily ask is open, or a daily ask that
    // falls due while the button's filer is open, does nothing.
    if (m_filerOpen)
        co_return;
    Navigator* navigator = pageStack(this);
    // Returns before the flag is set, so a later call can try again once there is a page stack.
    if (!navigator)
        co_return;
    // Set before the page is pushed, so it already holds when the coroutine suspends and other
    // calls come in.
    m_filerOpen = true;
    QPointer<PhotoFilerTab> self(this);
    PhotoFiler* filer = &m_filer;
    // The file-all button goes through every unfiled item; the daily ask
    // through the day's queue, which the page takes itself.
    FilerItemsProvider items;
    // Left empty for the daily ask; an empty provider is what tells the page to use the day's
    // queue.
    if (all)
        items = [filer] { return filer->toFile(); };
    auto waiting = navigator->pushAndWait(filerCardsRoute(tr("Photo Filer"), items, m_filer, true));
    // Resumes when the page has been closed, which may be long after the tab itself was deleted.
    co_await std::move(waiting);
    if (self)
        m_filerOpen = false;
}

// Does nothing when no page stack is found. The provider is moved along and asked by the grid, so
// no list is read here.
void PhotoFilerTab::openGrid(const QString& title, FilerItemsProvider items, bool filedView)
{
    if (Navigator* navigator = pageStack(this))
        navigator->push(filerGridRoute(title, std::move(items), m_filer, filedView));
}

QCoro::Task<void> PhotoFilerTab::allowAccess()
{
    QPointer<PhotoFilerTab> self(this);
    auto asking = MediaLibrary::instance().ask();
    co_await std::move(asking);
    if (!self)
        co_return;
    // The answer is not examined: the library is listed again either way, and the filer's change
    // signal brings the new counts to the page.
    auto refreshing = m_filer.refresh();
    co_await std::move(refreshing);
}

} // namespace norvo
