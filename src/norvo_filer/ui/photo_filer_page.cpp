/*
 * Walks through a fixed list of library items one card at a time and applies a delete, leave, file
 * or undo decision to each. Buttons, arrow keys and released swipes all end in the same four
 * slots; the three forward decisions share act(), which records a step, tells the PhotoFiler and
 * moves m_position on, while undo() takes the last step back. redraw() then derives the whole
 * picture from the list, m_position and m_steps, showing either the deck or the done face. Viewing
 * and the hold menu run as detached coroutines that check the page still exists before touching it
 * again.
 */
#include "norvo_filer/ui/photo_filer_page.h"

#include <exception>
#include <memory>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "norvo_filer/ui/filer_page_routes.h"
#include "norvo_filer/ui/filer_viewer_page.h"
#include "norvo_filer/ui/private/filer_card.h"
#include "norvo_filer/ui/private/filer_swipe.h"
#include "norvo_filer/ui/private/filer_up_next.h"
#include "norvo_filer/ui/share_filer_item.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/controls/group_digits.h"
#include "norvo_ui/controls/norvo_symbol.h"
#include "norvo_ui/dialogs/norvo_menu_sheet.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"
#include "platform/detach.h"

namespace norvo {

namespace {

// A wide desktop window would stretch the card into a banner; the column
// keeps the proportions of a card.
constexpr int kColumnWidth = 720;
// The same side margin is used for the instruction, the up-next strip and the button rows, so
// their edges line up; the card is laid out without it.
constexpr int kSide = 16;
constexpr int kButtonIcon = 18;
constexpr int kDoneIcon = 56;
// These two menu colours are fixed 0xAARRGGBB values with full alpha and do not follow the theme,
// unlike the button icons.
constexpr QRgb kEditColour = 0xFF7B1FA2;
constexpr QRgb kShareColour = 0xFF1565C0;
// Labels marked with this are drawn in the on-surface-variant ink.
constexpr const char* kInkProperty = "norvoInk";

/** @brief A kit button with a symbol before its label, recoloured with the theme. */
class SymbolButton : public QPushButton
{
public:
    // The accessible name is set once from the plain label, so a later setText() such as "Undo
    // (3)" leaves it at "Undo".
    SymbolButton(const QString& label, const QString& icon, const QString& look,
                 QWidget* parent = nullptr)
        : QPushButton(label, parent), m_icon(icon)
    {
        // The look must be set before recolour() runs below, because recolour() reads this
        // property to choose the icon's ink.
        setProperty("norvoButton", look);
        setAccessibleName(label);
        setIconSize(QSize(kButtonIcon, kButtonIcon));
        setCursor(Qt::PointingHandCursor);
        recolour();
    }

    // The icon's colour is baked into its pixmaps, so a theme change needs a new icon;
    // applyTheme() calls this for that reason. A filled button takes the onPrimary ink to stand
    // out from its primary fill, the other looks take primary.
    void recolour()
    {
        const ColorScheme& scheme = ThemeController::current().scheme;
        const bool filled = property("norvoButton").toString() == QLatin1String("filled");
        QIcon icon =
            IconFont::icon(m_icon, filled ? scheme.onPrimary : scheme.primary, kButtonIcon);
        QColor off = scheme.onSurface;
        off.setAlphaF(0.38f);
        // Without pixmaps of its own for the disabled state, QIcon would derive one from the
        // normal icon through the style. They are added for ratios 1 and 2 as well as the present
        // one, so a sharp pixmap is at hand if the window moves to another screen.
        for (const qreal ratio : {1.0, 2.0, devicePixelRatioF()})
            icon.addPixmap(IconFont::pixmap(m_icon, off, kButtonIcon, ratio), QIcon::Disabled);
        setIcon(icon);
    }

private:
    QString m_icon;
};

// The returned layout has no parent, and the buttons may have none either: the caller has to add
// it to a layout that sits in a widget, which then takes ownership of them.
QHBoxLayout* equalRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(kSide, 0, kSide, 0);
    row->setSpacing(8);
    for (QPushButton* button : buttons) {
        // Ignoring the label's width is what makes the three share the row equally.
        button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        row->addWidget(button, 1);
    }
    return row;
}

// Shows how many decisions can be taken back: 0 gives "Undo", 3 gives "Undo (3)".
QString undoLabel(std::size_t steps)
{
    return steps == 0
               ? PhotoFilerPage::tr("Undo")
               : PhotoFilerPage::tr("Undo (") + groupDigits(qint64(steps)) + QStringLiteral(")");
}

} // namespace

// The filer is kept by reference and must outlive the page. The bar is given m_title rather than
// the parameter, which has been moved from by then; this relies on m_title being declared before
// m_bar.
PhotoFilerPage::PhotoFilerPage(QString title, FilerItemsProvider items, PhotoFiler& filer,
                               bool marksReviewed, bool filedView, QWidget* parent)
    : QWidget(parent), m_title(std::move(title)), m_items(std::move(items)), m_filer(filer),
      m_marksReviewed(marksReviewed), m_filedView(filedView), m_bar(new NorvoAppBar(m_title, this)),
      m_counter(new QLabel(this)), m_body(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("photoFilerPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);

    m_counter->setObjectName(QStringLiteral("filerCounter"));
    m_counter->setProperty("norvoText", QStringLiteral("labelLarge"));
    m_bar->addAction(m_counter);
    m_bar->addSpacer(8);
    m_bar->addBarAction(BarAction{QStringLiteral("grid_view"), tr("Grid"), [this] { toGrid(); }});

    // Both faces must exist before applyTheme() and redraw() at the end: the first finds labels
    // and buttons by walking the children, the second uses the card, the strip and the undo
    // buttons without a null check.
    m_deck = makeDeck();
    m_done = makeDone();
    m_body->addWidget(m_deck);
    m_body->addWidget(m_done);

    // Arrow keys swipe for a desktop user. Shortcuts rather than key presses:
    // a focused button would take the arrows to move the focus.
    const std::pair<Qt::Key, void (PhotoFilerPage::*)()> keys[] = {
        {Qt::Key_Left, &PhotoFilerPage::deleteItem},
        {Qt::Key_Up, &PhotoFilerPage::leave},
        {Qt::Key_Right, &PhotoFilerPage::file},
        {Qt::Key_Down, &PhotoFilerPage::undo},
    };
    for (const auto& [key, action] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // The shortcuts fire while the focus is on the page or a widget inside it, so the arrows
        // do not act on a page whose focus has gone elsewhere. This is why showEvent() and
        // regainFocus() take care of the focus.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Holding a key down must not go through a run of cards unseen.
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, action);
    }
    // Lets a click or Tab put the focus on the page itself, not just on one of its buttons.
    setFocusPolicy(Qt::StrongFocus);

    // With no active controller there is nothing to listen to, and the colours set by the call
    // below simply stay.
    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, &PhotoFilerPage::applyTheme);
    applyTheme();
    redraw();
}

PhotoFilerPage::~PhotoFilerPage() = default;

// Builds the face with the card. The column is capped at kColumnWidth and the outer row centres
// it: in a deck 1400 wide it takes 720 and leaves 340 free on both sides.
QWidget* PhotoFilerPage::makeDeck()
{
    auto* deck = new QWidget;
    deck->setObjectName(QStringLiteral("filerDeck"));
    auto* outer = new QHBoxLayout(deck);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget(deck);
    column->setMaximumWidth(kColumnWidth);
    outer->addWidget(column);

    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 8, 0, 12);
    layout->setSpacing(0);

    m_instruction = new QLabel(
        tr("Swipe left to delete, up to leave unfiled, right to file, down to undo"), column);
    m_instruction->setObjectName(QStringLiteral("filerInstruction"));
    m_instruction->setAlignment(Qt::AlignCenter);
    m_instruction->setWordWrap(true);
    m_instruction->setProperty("norvoText", QStringLiteral("bodyMedium"));
    m_instruction->setProperty(kInkProperty, true);
    m_instruction->setContentsMargins(kSide, 0, kSide, 0);
    layout->addWidget(m_instruction);

    m_card = new FilerCard(MediaLibrary::instance(), deck, column);
    // The item is looked up when the signal arrives, not when it is connected, so the handlers act
    // on the card of that moment and do nothing once the list is through.
    connect(m_card, &FilerCard::tapped, this, [this] {
        if (const auto item = current())
            view(*item);
    });
    connect(m_card, &FilerCard::held, this, [this] {
        if (const auto item = current())
            detach(held(*item), "photo filer");
    });
    // Every control of the page explains itself in the hints overlay.
    m_card->setToolTip(tr("Swipe to file; tap to view it whole; hold for Edit and Share"));
    connect(m_card, &FilerCard::dragged, this, &PhotoFilerPage::dragBy);
    connect(m_card, &FilerCard::released, this, &PhotoFilerPage::ended);
    // The card is the one row with a stretch factor, so it takes the height the other rows leave
    // over.
    layout->addWidget(m_card, 1);

    m_upNext = new FilerUpNext(MediaLibrary::instance(), column);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(kSide, 0, kSide, 0);
    strip->addWidget(m_upNext);
    layout->addLayout(strip);
    layout->addSpacing(12);

    auto* deleteButton =
        new SymbolButton(tr("Delete"), QStringLiteral("arrow_back"), QStringLiteral("outlined"));
    auto* leaveButton =
        new SymbolButton(tr("Leave"), QStringLiteral("arrow_upward"), QStringLiteral("outlined"));
    auto* fileButton =
        new SymbolButton(tr("File"), QStringLiteral("arrow_forward"), QStringLiteral("filled"));
    deleteButton->setToolTip(tr("Move it to the Trash for a week"));
    leaveButton->setToolTip(tr("Leave it unfiled, to see it again next time"));
    fileButton->setToolTip(tr("Keep it, filed where it is"));
    connect(deleteButton, &QPushButton::clicked, this, &PhotoFilerPage::deleteItem);
    connect(leaveButton, &QPushButton::clicked, this, &PhotoFilerPage::leave);
    connect(fileButton, &QPushButton::clicked, this, &PhotoFilerPage::file);
    layout->addLayout(equalRow({deleteButton, leaveButton, fileButton}));
    layout->addSpacing(4);

    m_undo = new SymbolButton(tr("Undo"), QStringLiteral("undo"), QStringLiteral("text"));
    m_undo->setObjectName(QStringLiteral("filerUndo"));
    auto* editButton = new SymbolButton(tr("Edit"), QStringLiteral("edit"), QStringLiteral("text"));
    auto* shareButton =
        new SymbolButton(tr("Share"), QStringLiteral("share"), QStringLiteral("text"));
    m_undo->setToolTip(tr("Bring the last card back"));
    editButton->setToolTip(tr("Open it to edit"));
    shareButton->setToolTip(tr("Share it"));
    connect(m_undo, &QPushButton::clicked, this, &PhotoFilerPage::undo);
    // Edit takes the same path as a tap on the card: it opens the viewer, where the editing itself
    // is started.
    connect(editButton, &QPushButton::clicked, this, [this] {
        if (const auto item = current())
            view(*item);
    });
    connect(shareButton, &QPushButton::clicked, this, [this, shareButton] {
        if (const auto item = current())
            share(shareButton, *item);
    });
    layout->addLayout(equalRow({m_undo, editButton, shareButton}));
    return deck;
}

// Builds the face shown when no card is left; the stretches at top and bottom keep its content
// centred vertically.
QWidget* PhotoFilerPage::makeDone()
{
    auto* done = new QWidget;
    done->setObjectName(QStringLiteral("filerDone"));
    auto* column = new QVBoxLayout(done);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    column->addWidget(new NorvoSymbol(
                          QStringLiteral("task_alt"),
                          [](const ColorScheme& scheme) { return scheme.primary; }, kDoneIcon,
                          done),
                      0, Qt::AlignHCenter);
    m_doneText = new QLabel(done);
    m_doneText->setObjectName(QStringLiteral("filerDoneText"));
    m_doneText->setAlignment(Qt::AlignCenter);
    m_doneText->setWordWrap(true);
    m_doneText->setProperty("norvoText", QStringLiteral("titleMedium"));
    column->addWidget(m_doneText);
    auto* doneButton = new QPushButton(tr("Done"), done);
    doneButton->setObjectName(QStringLiteral("filerDoneButton"));
    doneButton->setProperty("norvoButton", QStringLiteral("filled"));
    doneButton->setCursor(Qt::PointingHandCursor);
    connect(doneButton, &QPushButton::clicked, this, &PhotoFilerPage::finish);
    column->addWidget(doneButton, 0, Qt::AlignHCenter);
    // The deck's own Undo is hidden with the deck, so this face needs a second one to take back
    // the decision on the last card. redraw() then returns to the deck.
    m_doneUndo = new SymbolButton(tr("Undo"), QStringLiteral("undo"), QStringLiteral("text"), done);
    m_doneUndo->setObjectName(QStringLiteral("filerDoneUndo"));
    connect(m_doneUndo, &QPushButton::clicked, this, &PhotoFilerPage::undo);
    column->addWidget(m_doneUndo, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return done;
}

// The optional tells "not asked yet" from "asked and empty", so an empty answer is not asked for
// again. The constructor's redraw() already makes the first call, so the list dates from when the
// page was built. The returned reference stays valid while the page lives, since m_list is not
// assigned twice.
const QList<LibraryItem>& PhotoFilerPage::items()
{
    // Taken once: decisions move the position, they never reshape the list
    // under the user's hand.
    if (!m_list)
        m_list = m_items ? m_items() : m_filer.queue();
    return *m_list;
}

// The position may equal the list's size, which means everything is gone through: with 3 items,
// positions 0 to 2 give an item and 3 gives none. An empty list gives none from the start.
std::optional<LibraryItem> PhotoFilerPage::current()
{
    const QList<LibraryItem>& list = items();
    if (m_position < list.size())
        return list[m_position];
    return std::nullopt;
}

// Also passes on whether there is a step to undo, so the hint can depend on that as well as on the
// drag.
std::optional<SwipeHint> PhotoFilerPage::hint() const
{
    return FilerSwipe::hintOf(m_drag, !m_steps.empty(), ThemeController::current().scheme);
}

// Shared path of the three forward decisions, with the PhotoFiler method to call passed as a
// member pointer. It pushes one step for one move forward and undo() reverses both, so
// m_steps.size() equals m_position: after two decisions both are 2, after one undo both are 1.
void PhotoFilerPage::act(void (PhotoFiler::*decision)(const LibraryItem&))
{
    const std::optional<LibraryItem> item = current();
    if (!item)
        return;
    // The step is taken before the decision runs, so that what undo() later hands to putBack()
    // stems from the item before it was filed, left or deleted.
    m_steps.push_back(m_filer.stepOf(*item));
    (m_filer.*decision)(*item);
    ++m_position;
    m_drag = {};
    redraw();
}

void PhotoFilerPage::file()
{
    act(&PhotoFiler::file);
}

void PhotoFilerPage::leave()
{
    act(&PhotoFiler::leave);
}

void PhotoFilerPage::deleteItem()
{
    act(&PhotoFiler::deleteItem);
}

// With no steps left this still clears the drag and redraws, which brings a card that was swiped
// down back to its resting place.
void PhotoFilerPage::undo()
{
    if (!m_steps.empty()) {
        // Copied rather than referenced, because pop_back() destroys the stored step before
        // putBack() uses it.
        const PhotoFiler::Step step = m_steps.back();
        m_steps.pop_back();
        m_filer.putBack(step);
        m_position = std::max<qsizetype>(m_position - 1, 0);
    }
    m_drag = {};
    redraw();
}

// The card reports movements, not positions, so they are summed here: (-30, 0) followed by (-50,
// 4) gives a drag of (-80, 4). The hint is worked out after the sum, so it matches where the card
// is drawn.
void PhotoFilerPage::dragBy(QPointF delta)
{
    if (!current())
        return;
    m_drag += delta;
    m_card->setDrag(m_drag, hint());
}

// Turns the finished drag into a decision. The four real decisions clear m_drag themselves on
// their way to redraw().
void PhotoFilerPage::ended()
{
    switch (FilerSwipe::decisionOf(m_drag)) {
    case SwipeDecision::deleteItem:
        deleteItem();
        break;
    case SwipeDecision::file:
        file();
        break;
    case SwipeDecision::leave:
        leave();
        break;
    case SwipeDecision::undo:
        undo();
        break;
    // The same card stays, so resetting the drag is enough and no full redraw is needed.
    case SwipeDecision::springBack:
        m_drag = {};
        m_card->setDrag(m_drag, std::nullopt);
        break;
    }
}

void PhotoFilerPage::view(LibraryItem item)
{
    detach(viewing(std::move(item)), "photo filer");
}

// The viewer can stay open for long and the page may be destroyed meanwhile, so members are
// touched after the wait only if the guarded pointer is still set. The item is taken by value
// because the coroutine outlives its caller's copy.
QCoro::Task<void> PhotoFilerPage::viewing(LibraryItem item)
{
    QPointer<PhotoFilerPage> self(this);
    auto open = FilerViewerPage::open(this, std::move(item), m_filer);
    co_await std::move(open);
    if (self)
        regainFocus();
}

void PhotoFilerPage::regainFocus()
{
    // Whatever lay over the page took the focus with it; the arrow keys only
    // reach the page while the focus is inside it.
    QWidget* focused = QApplication::focusWidget();
    // A focus that already sits on a widget inside the page is left where it is, and a hidden page
    // does not claim it.
    if (isVisible() && (!focused || !isAncestorOf(focused)))
        setFocus(Qt::OtherFocusReason);
}

void PhotoFilerPage::share(QWidget* context, LibraryItem item)
{
    detach(shareFilerItem(context, std::move(item), m_filer), "photo filer");
}

// Asks with a menu what to do with the held item. The item is a copy, so the choice applies to the
// card that was held even if the page has moved on to another by the time of the answer.
QCoro::Task<void> PhotoFilerPage::held(LibraryItem item)
{
    QPointer<PhotoFilerPage> self(this);
    std::vector<NorvoMenuItem> choices{
        NorvoMenuItem{QStringLiteral("edit"), QColor::fromRgba(kEditColour), tr("Edit"),
                      std::nullopt, QStringLiteral("edit")},
        NorvoMenuItem{QStringLiteral("share"), QColor::fromRgba(kShareColour), tr("Share"),
                      std::nullopt, QStringLiteral("share")},
    };
    auto asking = showNorvoMenuSheet(this, std::move(choices), item.name());
    const QVariant chosen = co_await std::move(asking);
    if (!self)
        co_return;
    regainFocus();
    // The strings are the ids given to the menu items above and have to stay the same in both
    // places. An answer that matches neither does nothing more.
    if (chosen == QVariant(QStringLiteral("edit")))
        view(item);
    else if (chosen == QVariant(QStringLiteral("share")))
        share(m_card, item);
}

// Replaces this page with the grid. The grid gets the provider, not the list taken here, so it can
// ask for the items itself.
void PhotoFilerPage::toGrid()
{
    PhotoFiler* filer = &m_filer;
    // The fallback captures the filer and not the page, because the provider is handed to the
    // page's replacement and may be called after this page is gone.
    FilerItemsProvider items =
        m_items ? m_items : FilerItemsProvider([filer] { return filer->queue(); });
    replaceFilerPage(this, filerGridRoute(m_title, std::move(items), m_filer, m_filedView));
}

// Does nothing when the page is not inside a Navigator.
void PhotoFilerPage::finish()
{
    if (Navigator* navigator = Navigator::of(this))
        navigator->popRoute(Route::of(this));
}

// Brings every changing part in line with the list, the position and the steps; callers that
// change one of these must call it afterwards. It resets the card's offset but not m_drag, which
// the callers clear beforehand.
void PhotoFilerPage::redraw()
{
    const QList<LibraryItem>& list = items();
    const std::optional<LibraryItem> item = current();
    m_card->setDrag({}, std::nullopt);
    m_counter->setVisible(item.has_value());
    if (!item) {
        // An empty list and a finished one both end here, and the list's size tells them apart.
        // The number is the whole list's length, which equals the cards decided, since reaching
        // the end takes one decision per card.
        m_doneText->setText(
            list.isEmpty() ? (m_marksReviewed ? tr("Nothing new to file.") : tr("Nothing here."))
                           : tr("All done: ") + groupDigits(list.size()) + tr(" gone through."));
        m_doneUndo->setText(undoLabel(m_steps.size()));
        m_doneUndo->setVisible(!m_steps.empty());
        m_body->setCurrentWidget(m_done);
        return;
    }
    // The position counts from 0 and the label from 1. At position 4 of 12 it reads "5 of 12", and
    // both the prefetch and the strip start at index 5. On the last card, position 11, there is
    // nothing to prefetch and the strip starts past the end.
    m_counter->setText(groupDigits(m_position + 1) + tr(" of ") + groupDigits(list.size()));
    m_card->setItem(*item);
    if (m_position + 1 < list.size())
        m_card->prefetch(list[m_position + 1]);
    m_upNext->showFrom(list, m_position + 1);
    m_undo->setText(undoLabel(m_steps.size()));
    m_undo->setEnabled(!m_steps.empty());
    m_body->setCurrentWidget(m_deck);
}

// Runs once at construction and again on a theme change, since colours put into palettes and icons
// do not follow the theme by themselves.
void PhotoFilerPage::applyTheme()
{
    const QColor variant = ThemeController::current().scheme.onSurfaceVariant;
    for (QLabel* label : findChildren<QLabel*>()) {
        // Having the property at all is the mark; its value is not looked at.
        if (!label->property(kInkProperty).isValid())
            continue;
        QPalette palette = label->palette();
        for (const auto group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, QPalette::WindowText, variant);
        label->setPalette(palette);
    }
    // SymbolButton has no Q_OBJECT macro, so findChildren() cannot search for it by type; the cast
    // picks it out and passes over plain buttons such as "Done".
    for (QPushButton* button : findChildren<QPushButton*>())
        if (auto* symbol = dynamic_cast<SymbolButton*>(button))
            symbol->recolour();
    update();
}

// Focus that a child already holds within the page is kept, so showing the page again does not
// move it.
void PhotoFilerPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The arrow keys work from the start, without a click into the page first.
    if (!focusWidget())
        setFocus(Qt::OtherFocusReason);
}

void PhotoFilerPage::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (m_painted)
        return;
    // Set before the review is scheduled, so later repaints cannot schedule another. With the page
    // as the timer's context, the call is dropped if the page is destroyed first.
    m_painted = true;
    // Being on screen is what counts as the day's review, even if the user
    // decides nothing; after the frame, so the review's save never delays it.
    if (m_marksReviewed)
        QTimer::singleShot(0, this, [this] { m_filer.reviewed(); });
}

} // namespace norvo
