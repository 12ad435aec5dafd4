/*
 * Builds the settings page as a scrolling column of fold cards and keeps it in step with two
 * stores, PhotoFiler and FilesSettings. The controls write to those stores or to the desktop media
 * library, and the changed signals lead back to refresh() and refreshLibrary(), which copy the
 * stored state into the widgets. The files and filer cards must be built before refresh() runs,
 * because it uses the pointers they fill in. Pickers, folder lists and notification questions run
 * as coroutines, which test that the page still exists after a wait before they touch it again.
 */
#include "norvo_palen_files/storage_settings_page.h"

#include <algorithm>
#include <exception>
#include <functional>

#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QVBoxLayout>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_files/services/file_browser.h"
#include "norvo_files/services/files_settings.h"
#include "norvo_files/ui/folder_chooser.h"
#include "norvo_media_library/desktop_media_library.h"
#include "norvo_permissions/permissions_card.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/norvo_fold_card.h"
#include "norvo_ui/controls/norvo_panel.h"
#include "norvo_ui/controls/norvo_panel_header.h"
#include "norvo_ui/controls/norvo_symbol.h"
#include "norvo_ui/controls/time_of_day_picker.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"
#include "platform/detach.h"
#include "platform/time_format.h"

namespace norvo {

namespace {

constexpr int kRowIcon = 24;
// Marks the labels drawn in the theme's secondary ink.
constexpr const char* kSecondary = "norvoSecondaryInk";

// Sets the text colour per palette group, so a label changes its look by itself when its row is
// disabled. The given colour covers active and inactive windows, while the disabled group gets
// onSurface at 38% opacity. The colours are copied into the palette, so this has to run again
// after a theme change.
void setInk(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    QColor faded = ThemeController::current().scheme.onSurface;
    faded.setAlphaF(0.38f);
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::WindowText, colour);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, faded);
    widget->setPalette(palette);
}

/** @brief An on/off switch: a pill track with a round thumb that slides to the "on" end. */
class Switch : public QAbstractButton
{
public:
    explicit Switch(const QString& name, QWidget* parent = nullptr) : QAbstractButton(parent)
    {
        // Being checkable is what makes click() flip the state before clicked is emitted with the
        // new value, which the cards' handlers take as their argument.
        setCheckable(true);
        // The switch paints no text of its own, so the name gives assistive tools something to
        // read out.
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    QSize sizeHint() const override { return {52, 32}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme& s = ThemeController::current().scheme;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2-pixel outline is centred on the path, so the track is pulled in by 1 pixel to keep
        // its outer half inside the widget. At the hinted 52 by 32 the track runs from (1, 1) to
        // (51, 31), 50 wide and 30 high.
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        const bool on = isChecked();
        QColor fill = on ? s.primary : s.surfaceContainerHighest;
        QColor edge = on ? s.primary : s.outline;
        QColor thumb = on ? s.onPrimary : s.outline;
        if (!isEnabled()) {
            fill.setAlphaF(on ? 0.12f : 0.12f);
            edge.setAlphaF(0.12f);
            thumb = s.onSurface;
            thumb.setAlphaF(0.38f);
        }
        painter.setPen(QPen(edge, 2));
        painter.setBrush(fill);
        painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
        // The thumb grows when on, as the "on" state is the one to notice.
        const qreal diameter = on ? 24 : 16;
        // The thumb's centre sits half a track height from the end, which is also the corner
        // radius, so it is concentric with the rounded cap. At 52 by 32 that gives x = 51 - 15 =
        // 36 when on and x = 1 + 15 = 16 when off.
        const qreal centreX = on ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
        painter.setPen(Qt::NoPen);
        painter.setBrush(thumb);
        painter.drawEllipse(QPointF(centreX, track.center().y()), diameter / 2, diameter / 2);
        if (on) {
            // A check mark in the thumb says "on" without relying on colour.
            constexpr int kMark = 16;
            // The mark has to contrast with the thumb beneath it, which is onPrimary when enabled
            // and a faded onSurface when disabled. With the centre at (36, 16), the 16-pixel mark
            // is drawn from (28, 8).
            QColor mark = isEnabled() ? s.primary : s.surfaceContainerHighest;
            painter.drawPixmap(QPointF(centreX - kMark / 2.0, track.center().y() - kMark / 2.0),
                               IconFont::pixmap(QStringLiteral("check"), mark, kMark, devicePixelRatioF()));
        }
        if (hasFocus()) {
            painter.setPen(QPen(s.secondary, 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 0), height() / 2.0, height() / 2.0);
        }
    }
};

/** @brief A settings line: symbol, title, an explaining line, and a control at the end; tapping it may act. */
class SettingRow : public QAbstractButton
{
public:
    SettingRow(const QString& icon, const QString& title, const QString& line, QWidget* trailing,
               bool tappable, QWidget* parent = nullptr)
        : QAbstractButton(parent), m_tappable(tappable)
    {
        setAccessibleName(title);
        // A row that can't be tapped stays out of the tab order, so the keyboard goes straight to
        // the control at its end.
        setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
        if (tappable)
            setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 10, 8, 10);
        row->setSpacing(16);
        row->addWidget(new NorvoSymbol(icon, [](const ColorScheme& s) { return s.onSurfaceVariant; }, kRowIcon, this),
                       0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = new QLabel(title, this);
        m_title->setProperty("norvoText", QStringLiteral("bodyLarge"));
        // The labels cover much of the row, so they let the mouse through and a press on the text
        // counts as a press on the row.
        m_title->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(m_title);
        m_line = new QLabel(line, this);
        m_line->setWordWrap(true);
        m_line->setProperty("norvoText", QStringLiteral("bodyMedium"));
        m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
        // This mark is what applyTheme() looks for. A label without it keeps its colour when the
        // page recolours the secondary text.
        m_line->setProperty(kSecondary, true);
        texts->addWidget(m_line);
        row->addLayout(texts, 1);
        // A null trailing widget is allowed and leaves the text to take the full width. The layout
        // makes the row the parent of a given one, so disabling the row disables that control too.
        if (trailing)
            row->addWidget(trailing, 0, Qt::AlignVCenter);
    }

    QLabel* line() const { return m_line; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Nothing but the hover and press layer is painted here, as the symbol, the texts and the
        // control are child widgets that draw themselves. The layer is onSurface at 8% while
        // hovered and 12% while held down.
        if (!m_tappable || !isEnabled() || !(underMouse() || isDown()))
            return;
        QColor layer = ThemeController::current().scheme.onSurface;
        layer.setAlphaF(isDown() ? 0.12f : 0.08f);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(layer);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    void enterEvent(QEnterEvent* event) override
    {
        // The layer depends on underMouse(), so a repaint is requested on entering and again on
        // leaving. Otherwise the highlight could appear late or stay behind.
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
    // Returning false for a row that isn't tappable keeps the mouse from pressing it, so no
    // clicked signal comes from its empty space. A button at its end is a widget of its own and
    // still works.
    bool hitButton(const QPoint& pos) const override { return m_tappable && rect().contains(pos); }

private:
    bool m_tappable;
    QLabel* m_title;
    QLabel* m_line;
};

// Stacks the widgets from top to bottom without gaps. The layout gives them the new box as parent,
// but the box itself has none, so the caller must place it in a parent. An empty list is fine and
// yields a box that can be filled later, as libraryCard() does.
QWidget* column(std::initializer_list<QWidget*> children)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QWidget* child : children)
        layout->addWidget(child);
    return box;
}

// A switch row whose whole line flips the switch, the switch being the small target.
SettingRow* switchRow(const QString& icon, const QString& title, const QString& line, Switch*& made)
{
    // The switch goes back to the caller through the reference so that it can be connected and
    // stored. Its owner is the row, which takes it as trailing widget.
    made = new Switch(title);
    auto* row = new SettingRow(icon, title, line, made, true);
    Switch* target = made;
    // A click on the line is passed on as a click of the switch, so both routes end in the same
    // clicked signal. A press on the switch itself is handled there and doesn't reach the row, so
    // the state flips once, not twice.
    QObject::connect(row, &QAbstractButton::clicked, target, [target] { target->click(); });
    return row;
}

} // namespace

// Delegates with the app-wide settings store. The stores are held by reference, so they must
// outlive the page.
StorageSettingsPage::StorageSettingsPage(PhotoFiler& filer, QWidget* parent)
    : StorageSettingsPage(filer, FilesSettings::instance(), parent)
{
}

StorageSettingsPage::StorageSettingsPage(PhotoFiler& filer, FilesSettings& settings, QWidget* parent)
    : QWidget(parent), m_filer(filer), m_settings(settings), m_bar(new NorvoAppBar(tr("Settings"), this))
{
    setObjectName(QStringLiteral("storageSettingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("settingsList"));
    auto* cards = new QVBoxLayout(list);
    cards->setContentsMargins(0, 0, 0, 16);
    cards->setSpacing(0);

    // The builder slot is empty until some code installs a builder, and a builder may also return
    // null. In both cases the page starts with the files card and no space is set aside.
    if (const PermissionsCardBuilder& build = permissionsCardBuilder()) {
        if (QWidget* permissions = build(this)) {
            auto* holder = new QWidget;
            auto* room = new QVBoxLayout(holder);
            room->setContentsMargins(16, 16, 16, 4);
            room->addWidget(permissions);
            cards->addWidget(holder);
        }
    }
    cards->addWidget(filesCard());
    cards->addWidget(filerCard());
    // The library card exists just for a desktop library. Without one its pointers stay null, and
    // refreshLibrary() returns before using them.
    if (qobject_cast<DesktopMediaLibrary*>(&MediaLibrary::instance()))
        cards->addWidget(libraryCard());
    cards->addWidget(trashCard());
    cards->addStretch(1);
    // The list gets its layout and cards before it is handed over, since a scroll area may not
    // show a widget whose layout is added later. The scroll area owns the list from here on.
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    // Changes made through this page come back by the same signals as changes made elsewhere, so
    // the handlers of the controls don't update summaries or texts themselves.
    connect(&m_filer, &PhotoFiler::changed, this, &StorageSettingsPage::refresh);
    connect(&m_settings, &FilesSettings::changed, this, &StorageSettingsPage::refresh);
    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, &StorageSettingsPage::applyTheme);
    // Back from the system's settings, the user may have allowed notifications there.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            detach(check(), "photo filer");
    });

    // Fills the widgets with what the stores hold now, so the page is complete at once. The two
    // tasks started below are not waited for, and their results arrive later through refresh().
    refresh();
    // Needed even though refresh() can reach applyTheme() through the library card: without a
    // desktop library that path ends early and the secondary labels would keep their default
    // colour.
    applyTheme();
    detach(m_settings.load(), "files settings");
    detach(check(), "photo filer");
}

StorageSettingsPage::~StorageSettingsPage() = default;

// Searches the whole widget tree for the fold card with this key, such as kFilesCard. Null means
// there is no such card, which is the case for kLibraryCard without a desktop library.
NorvoFoldCard* StorageSettingsPage::card(const QString& key) const
{
    for (NorvoFoldCard* each : findChildren<NorvoFoldCard*>())
        if (each->foldKey() == key)
            return each;
    return nullptr;
}

// Wraps the content in a fold card and the card in a holder that supplies the outer margins. What
// comes back is the holder, not the card, which is why the callers fetch the card with
// findChild(). The key is also what card() searches by.
QWidget* StorageSettingsPage::placeCard(QWidget* children, const QString& icon, const QString& key,
                                        const QString& title)
{
    auto* fold = new NorvoFoldCard(key, icon, title, children);
    fold->panel()->header()->setToolTip(tr("Open or close the %1 settings").arg(title));
    auto* holder = new QWidget;
    auto* room = new QVBoxLayout(holder);
    room->setContentsMargins(12, 8, 12, 4);
    room->addWidget(fold);
    return holder;
}

QWidget* StorageSettingsPage::filesCard()
{
    Switch* hide = nullptr;
    auto* row = switchRow(QStringLiteral("visibility_off"), tr("Hide hidden files and folders"),
                          tr("Those whose name starts with a dot: app caches, thumbnails and the like. "
                             "Folder sizes count them either way."),
                          hide);
    row->setToolTip(tr("Hide or show files and folders whose name starts with a dot"));
    m_hideSwitch = hide;
    // Listens to clicked rather than toggled. refresh() calls setChecked(), which emits toggled
    // but not clicked, so showing a stored value doesn't write it back to the store.
    connect(hide, &QAbstractButton::clicked, this, [this](bool on) { m_settings.setHideHidden(on); });
    QWidget* placed = placeCard(column({row}), QStringLiteral("folder_open"), QString::fromLatin1(kFilesCard),
                                tr("Files"));
    m_files = placed->findChild<NorvoFoldCard*>();
    return placed;
}

QWidget* StorageSettingsPage::filerCard()
{
    Switch* daily = nullptr;
    auto* dailyRow = switchRow(QStringLiteral("notifications_active"), tr("Ask every day"),
                               tr("A notification to file the day's photos, videos and screenshots"), daily);
    dailyRow->setToolTip(tr("Turn the daily ask to file the day's photos on or off"));
    m_dailySwitch = daily;
    connect(daily, &QAbstractButton::clicked, this, &StorageSettingsPage::dailyClicked);

    // The line is left empty here and refresh() puts the time into it, through the label kept in
    // m_timeText.
    auto* timeRow = new SettingRow(QStringLiteral("schedule"), tr("Time"), QString(), nullptr, true);
    timeRow->setToolTip(tr("Pick the time of the daily ask"));
    m_timeRow = timeRow;
    m_timeText = timeRow->line();
    connect(timeRow, &QAbstractButton::clicked, this, [this] { detach(pickTime(), "photo filer schedule"); });

    auto* allowButton = new QPushButton(tr("Allow"));
    allowButton->setProperty("norvoButton", QStringLiteral("text"));
    allowButton->setToolTip(tr("Let the app send the daily ask as a notification"));
    connect(allowButton, &QPushButton::clicked, this, [this] { detach(allow(), "photo filer"); });
    // This row isn't tappable, so the request is made from its Allow button. refresh() decides
    // whether the row shows at all.
    m_notificationsRow = new SettingRow(QStringLiteral("notifications_off"), tr("Notifications are off"),
                                        tr("The filer still opens by itself when the app is opened after the time."),
                                        allowButton, false);
    m_notificationsRow->setToolTip(tr("The daily ask shows as a notification only once they are allowed"));

    QWidget* placed = placeCard(column({dailyRow, timeRow, m_notificationsRow}),
                                QStringLiteral("notifications_active"), QString::fromLatin1(kFilerCard),
                                tr("Photo Filer"));
    m_photoFiler = placed->findChild<NorvoFoldCard*>();
    return placed;
}

QWidget* StorageSettingsPage::libraryCard()
{
    auto* desktop = qobject_cast<DesktopMediaLibrary*>(&MediaLibrary::instance());
    // Starts empty and is filled by refreshLibrary(), which casts its layout to QVBoxLayout. That
    // holds because column() creates exactly that type.
    m_libraryRows = column({});
    m_libraryRows->setObjectName(QStringLiteral("libraryFolders"));

    auto* addRow = new SettingRow(QStringLiteral("create_new_folder"), tr("Add a folder"),
                                  tr("Its photos and videos, and those of its subfolders, join the Photo Filer"),
                                  nullptr, true);
    addRow->setObjectName(QStringLiteral("addLibraryFolder"));
    addRow->setToolTip(tr("Choose another folder of photos and videos"));
    m_addRow = addRow;
    connect(addRow, &QAbstractButton::clicked, this, [this] { detach(addLibraryFolder(), "media library folders"); });

    m_keepClear = new QPushButton(tr("Leave them in place"));
    m_keepClear->setObjectName(QStringLiteral("keepInPlace"));
    m_keepClear->setProperty("norvoButton", QStringLiteral("text"));
    m_keepClear->setToolTip(tr("Filed photos stay in the folder they are in"));
    // Clearing the folder is its own button inside a tappable row. The button takes the press
    // itself, so clearing doesn't open the folder chooser as well.
    connect(m_keepClear, &QPushButton::clicked, this, [this] { m_filer.setKeepFolder(std::nullopt); });
    auto* keepRow = new SettingRow(QStringLiteral("task_alt"), tr("Filed photos go to"), QString(), m_keepClear, true);
    keepRow->setObjectName(QStringLiteral("keepFolderRow"));
    keepRow->setToolTip(tr("Choose the folder that photos and videos are moved into when you file them"));
    m_keepRow = keepRow;
    m_keepText = keepRow->line();
    connect(keepRow, &QAbstractButton::clicked, this, [this] { detach(chooseKeepFolder(), "photo filer"); });

    QWidget* placed = placeCard(column({m_libraryRows, addRow, keepRow}), QStringLiteral("photo_library"),
                                QString::fromLatin1(kLibraryCard), tr("Photo library"));
    m_library = placed->findChild<NorvoFoldCard*>();
    connect(desktop, &MediaLibrary::changed, this, &StorageSettingsPage::refreshLibrary);
    // Has to come last, because refreshLibrary() uses the add row, the keep-folder widgets and the
    // card itself, all of which are set above.
    refreshLibrary();
    return placed;
}

// Rebuilds the folder rows from the library's current list, then updates the summary and the
// keep-folder line. Rows are not matched against the earlier ones, so code elsewhere shouldn't
// hold on to pointers to them.
void StorageSettingsPage::refreshLibrary()
{
    auto* desktop = qobject_cast<DesktopMediaLibrary*>(&MediaLibrary::instance());
    if (!desktop || !m_libraryRows)
        return;
    const QStringList folders = desktop->folders();
    QStringList places;
    auto* layout = static_cast<QVBoxLayout*>(m_libraryRows->layout());
    // Taking index 0 moves the rest up, so the loop ends when the layout is empty and takeAt()
    // returns null. A layout item doesn't own its widget, so the two are deleted separately.
    while (QLayoutItem* item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString& folder : folders) {
        const QString place = desktop->placeOf(folder);
        places.append(place);
        auto* remove = new QPushButton(tr("Remove"));
        remove->setProperty("norvoButton", QStringLiteral("text"));
        remove->setToolTip(tr("Leave this folder out of the Photo Filer; its files stay as they are"));
        remove->setEnabled(!desktop->foldersFixed());
        auto* row = new SettingRow(QStringLiteral("folder"), place, folder, remove, false);
        row->setObjectName(QStringLiteral("libraryFolder"));
        connect(remove, &QPushButton::clicked, this, [desktop, folder] {
            // Reads the list again at the time of the click, so folders added since the row was
            // built are kept.
            QStringList kept = desktop->folders();
            kept.removeAll(folder);
            desktop->setFolders(kept);
        });
        layout->addWidget(row);
    }
    m_addRow->setEnabled(!desktop->foldersFixed());
    // The summary lists the places rather than the full paths, so two folders shown as A and B
    // read "A, B" on the card.
    m_library->setSummary(places.isEmpty() ? tr("No folders") : places.join(QStringLiteral(", ")));
    const auto keep = m_filer.keepFolder();
    // An empty optional means filed photos are not moved. The line then says so, and the button
    // that would clear the choice is hidden.
    m_keepText->setText(keep ? *keep : tr("They stay where they are"));
    m_keepClear->setVisible(keep.has_value());
    // The rows were just created, so their secondary labels have not been coloured yet.
    applyTheme();
}

// Loads the storage roots, lets the user choose a folder and appends it to the library. The page
// can be destroyed during either wait, so the guarded pointer is tested after both.
QCoro::Task<void> StorageSettingsPage::addLibraryFolder()
{
    QPointer<StorageSettingsPage> self(this);
    QCoro::Task<QList<FileRoot>> listing = FileBrowser::roots();
    QList<FileRoot> roots = co_await std::move(listing);
    if (!self)
        co_return;
    QCoro::Task<QString> choosing =
        FolderChooser::choose(this, roots, QDir::homePath(), tr("Add"), tr("Add a photo folder"));
    const QString chosen = co_await std::move(choosing);
    // The library is looked up after the chooser closes, not before it opens. An empty path means
    // nothing was chosen and leaves the list untouched.
    auto* desktop = qobject_cast<DesktopMediaLibrary*>(&MediaLibrary::instance());
    if (!self || chosen.isEmpty() || !desktop)
        co_return;
    // Appends to the list as it stands now, so a change made while the chooser was open isn't
    // overwritten.
    desktop->setFolders(desktop->folders() << chosen);
}

QCoro::Task<void> StorageSettingsPage::chooseKeepFolder()
{
    auto* desktop = qobject_cast<DesktopMediaLibrary*>(&MediaLibrary::instance());
    if (!desktop)
        co_return;
    QPointer<StorageSettingsPage> self(this);
    QCoro::Task<QList<FileRoot>> listing = FileBrowser::roots();
    QList<FileRoot> roots = co_await std::move(listing);
    if (!self)
        co_return;
    const QStringList folders = desktop->folders();
    // The chooser opens at the current keep folder, else at the first library folder, else at the
    // home directory when the library has none.
    const QString start = m_filer.keepFolder().value_or(folders.value(0, QDir::homePath()));
    QCoro::Task<QString> choosing = FolderChooser::choose(this, roots, start, tr("File here"), tr("Filed photos go to"));
    const QString chosen = co_await std::move(choosing);
    if (!self || chosen.isEmpty())
        co_return;
    // Outside the library a filed photo would leave the filer's lists.
    const bool inside = std::any_of(folders.cbegin(), folders.cend(), [&](const QString& folder) {
        // The added slash makes the prefix end at a folder boundary. With the library folder
        // /a/Pics, the choice /a/Pics/Trip is accepted, while the sibling /a/Pics2 is not.
        return chosen == folder || chosen.startsWith(folder + QLatin1Char('/'));
    });
    // A refused choice leaves the earlier keep folder in force, and the user has to open the
    // chooser again.
    if (!inside) {
        NotificationBar::show(this, tr("Choose a folder inside the photo library."));
        co_return;
    }
    m_filer.setKeepFolder(chosen);
}

QWidget* StorageSettingsPage::trashCard()
{
    // A desktop library puts deleted photos into the app's Trash; nothing
    // goes off a phone and no system asks.
    const bool desktop = qobject_cast<DesktopMediaLibrary*>(&MediaLibrary::instance()) != nullptr;
    auto* text = new QLabel(desktop ? tr("Photos and videos deleted in the Photo Filer go to the Trash of their drive "
                                         "and stay there for a week, then are deleted for good, all at once.")
                                    : tr("Photos and videos stay in Trash for a week, then are deleted from the "
                                         "phone for good, all at once. The phone asks to confirm each time."));
    text->setObjectName(QStringLiteral("trashExplanation"));
    text->setProperty(kSecondary, true);
    text->setWordWrap(true);
    text->setProperty("norvoText", QStringLiteral("bodyMedium"));
    text->setContentsMargins(4, 0, 4, 8);
    QWidget* placed = placeCard(column({text}), QStringLiteral("delete"), QString::fromLatin1(kTrashCard),
                                tr("Trash"));
    m_trash = placed->findChild<NorvoFoldCard*>();
    // Set once here, as refresh() has nothing to update on this card.
    m_trash->setSummary(tr("Emptied after a week"));
    return placed;
}

// Copies the stored state into the widgets and writes nothing back. It runs after construction, on
// a change in either store and after check(), so it must give the same result however often it is
// called.
void StorageSettingsPage::refresh()
{
    const bool hide = m_settings.hideHidden();
    // The field is a plain QWidget pointer because the Switch class is local to this source file.
    // The cast is valid as long as a QAbstractButton is stored there.
    static_cast<QAbstractButton*>(m_hideSwitch)->setChecked(hide);
    m_files->setSummary(hide ? tr("Hidden files and folders hidden") : tr("Hidden files and folders shown"));

    const bool daily = m_filer.askDaily();
    const QString time = formatTimeOfDay(QTime(m_filer.hour(), m_filer.minute()));
    static_cast<QAbstractButton*>(m_dailySwitch)->setChecked(daily);
    m_photoFiler->setSummary(daily ? tr("Asks every day at ") + time : tr("Off"));
    m_timeText->setText(time);
    // With the daily ask off, the time can't be picked. Its line stays visible but turns to the
    // faded colour that setInk() put in the disabled group.
    m_timeRow->setEnabled(daily);
    // Only a real "no" shows the row: before the first answer nothing is known.
    m_notificationsRow->setVisible(daily && m_notificationsOn == false);
    // The keep folder is stored in PhotoFiler, so its changes arrive here and not through the
    // library's own signal.
    refreshLibrary();
}

void StorageSettingsPage::applyTheme()
{
    // Secondary lines are marked rather than found by class: the rows carry no meta-object of their own.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->property(kSecondary).toBool())
            setInk(label, ThemeController::current().scheme.onSurfaceVariant);
    update();
}

void StorageSettingsPage::dailyClicked(bool on)
{
    // Sends the switch state alone, with the hour and minute empty. pickTime() does the reverse
    // and leaves the state empty.
    m_filer.setDaily({.on = on, .hour = {}, .minute = {}});
    // Turning the ask on where notifications are known to be off asks the
    // user for them; while the first answer is pending nothing is asked.
    if (on && m_notificationsOn == false)
        detach(allow(), "photo filer");
}

QCoro::Task<void> StorageSettingsPage::check()
{
    QPointer<StorageSettingsPage> self(this);
    auto asking = m_filer.notificationsAllowed(false);
    const bool allowed = co_await std::move(asking);
    if (!self)
        co_return;
    // Until this is first set the optional is empty, and an empty optional compared with false
    // gives false. The row about blocked notifications therefore stays hidden until a real answer
    // is in.
    m_notificationsOn = allowed;
    refresh();
}

// Passing true lets the question reach the user. The answer is not used directly: check() asks
// again quietly afterwards, so m_notificationsOn is set in one place.
QCoro::Task<void> StorageSettingsPage::allow()
{
    QPointer<StorageSettingsPage> self(this);
    auto asking = m_filer.notificationsAllowed(true);
    co_await std::move(asking);
    if (!self)
        co_return;
    auto checking = check();
    co_await std::move(checking);
}

QCoro::Task<void> StorageSettingsPage::pickTime()
{
    QPointer<StorageSettingsPage> self(this);
    auto picking = pickTimeOfDay(this, QTime(m_filer.hour(), m_filer.minute()));
    const std::optional<QTime> picked = co_await std::move(picking);
    // An empty result means no time was picked and leaves the schedule alone. A picked 18:30 is
    // stored as hour 18 and minute 30.
    if (!self || !picked)
        co_return;
    m_filer.setDaily({.on = {}, .hour = picked->hour(), .minute = picked->minute()});
}

} // namespace norvo
