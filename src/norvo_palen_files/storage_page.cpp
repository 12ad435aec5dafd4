/*
 * Builds the home page: a bar with search and settings above three tabs for files, the photo filer
 * and the trash. showTab() is the one path for changing tabs; it keeps the selected button, the
 * visible body, the search field and the trash view in step. The files and filer views live as
 * long as the page, while the trash view comes and goes with its tab. Changes in the trash flow
 * back through trashChanged(), which refreshes the files view and counts the bin again.
 */
#include "norvo_palen_files/storage_page.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/services/photo_filer_trash.h"
#include "norvo_filer/ui/photo_filer_tab.h"
#include "norvo_files/ui/files_text.h"
#include "norvo_files/ui/files_view.h"
#include "norvo_palen_files/storage_settings_page.h"
#include "norvo_trash/services/trash.h"
#include "norvo_trash/ui/trash_view.h"
#include "norvo_ui/bars/bar_search_field.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/bars/norvo_bar_tab.h"
#include "norvo_ui/bars/norvo_bottom_bar.h"
#include "norvo_ui/navigation/nav_history.h"
#include "norvo_ui/navigation/navigator.h"
#include "platform/debug_log.h"
#include "platform/detach.h"
#include "platform/preferences.h"

namespace norvo {

StoragePage::StoragePage(QWidget* parent)
    : QWidget(parent), m_bar(new NorvoAppBar(tr("Files"), this)),
      m_tabs(new NorvoBottomBar({{QStringLiteral("folder"), tr("Files"), tr("Browse the drives and folders")},
                                 {QStringLiteral("photo_library"), tr("Photo Filer"),
                                  tr("File the day's photos one at a time")},
                                 {QStringLiteral("delete"), tr("Trash"),
                                  tr("What you deleted in the last week")}},
                                files, this)),
      m_bodies(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("storagePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_search = new BarSearchField(tr("Search this folder"), this);
    m_search->setObjectName(QStringLiteral("filesSearch"));
    m_search->setMaximumWidth(560);
    m_search->setToolTip(tr("Search this folder and the folders in it by name"));
    m_bar->setMiddle(m_search);
    QToolButton* settings = NorvoAppBar::iconButton(QStringLiteral("settings"), tr("Settings"), m_bar);
    settings->setObjectName(QStringLiteral("settingsButton"));
    connect(settings, &QToolButton::clicked, this, &StoragePage::openSettings);
    m_bar->addAction(settings);
    layout->addWidget(m_bar);
    layout->addWidget(m_tabs);
    layout->addWidget(m_bodies, 1);
    // Must come before the files view is made below, which takes m_showTree in its constructor.
    loadShowTree();

    // Bodies are added in the order of the tab buttons, so one index serves for both the button
    // and the body; tabBody() and showTab() rely on this.
    for (int i = 0; i < 3; ++i) {
        auto* body = new QWidget(m_bodies);
        body->setObjectName(QStringLiteral("storageTabBody%1").arg(i));
        auto* bodyLayout = new QVBoxLayout(body);
        bodyLayout->setContentsMargins(0, 0, 0, 0);
        m_bodies->addWidget(body);
    }
    m_filesView = new FilesView(m_showTree, tabBody(files));
    tabBody(files)->layout()->addWidget(m_filesView);

    m_filerTrash = new PhotoFilerTrash(PhotoFiler::instance(), this);
    m_filerTab = new PhotoFilerTab(PhotoFiler::instance(), tabBody(photoFiler));
    tabBody(photoFiler)->layout()->addWidget(m_filerTab);
    // Connected before the first countBin() at the end of the constructor, so the filer tab gets
    // that count too.
    connect(this, &StoragePage::binCountChanged, m_filerTab, &PhotoFilerTab::setBinCount);
    connect(m_filerTab, &PhotoFilerTab::trashRequested, this, [this] { showTab(trash); });
    // Coming back to the app is the desktop's "resume": the filer refreshes
    // and asks again whether the day's filing is due.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            resumed();
    });

    connect(m_tabs, &NorvoBottomBar::requestSelect, this, &StoragePage::showTab);
    connect(m_search, &BarSearchField::changed, m_filesView, &FilesView::setQuery);
    // The query is emptied in the view directly as well as in the field, so the result does not
    // hang on the field announcing its new text.
    connect(m_filesView, &FilesView::clearQueryRequested, this, [this] {
        m_search->setText({});
        m_filesView->setQuery({});
    });
    connect(m_filesView, &FilesView::showTreeRequested, this, &StoragePage::setShowTree);
    connect(m_filesView, &FilesView::searchRequested, this, [this] {
        m_search->lineEdit()->setFocus(Qt::ShortcutFocusReason);
        m_search->lineEdit()->selectAll();
    });
    // A QCoro task starts at once and runs on when its Task object is dropped, so the constructor
    // does not wait for the filer.
    auto starting = m_filerTab->start();
    Q_UNUSED(starting)
    countBin();
}

void StoragePage::resumed()
{
    auto resuming = m_filerTab->resumed();
    Q_UNUSED(resuming)
}

void StoragePage::openSettings()
{
    // The navigator the history follows comes first, then the one around this page. With neither,
    // the click does nothing.
    Navigator* navigator = NavHistory::instance().navigator();
    if (!navigator)
        navigator = Navigator::of(this);
    if (navigator)
        navigator->pushPage([] { return new StorageSettingsPage(PhotoFiler::instance()); },
                            {QStringLiteral("/settings"), {}});
}

StoragePage::~StoragePage() = default;

void StoragePage::showTab(int index)
{
    if (index < 0 || index >= m_bodies->count())
        return;
    // The trash view is built or deleted before the stack switches, so the body is ready when it
    // appears. Deleting the view clears the QPointer by itself, which lets buildTrashTab() make a
    // new one next time.
    m_tab = index;
    m_tabs->setSelected(index);
    // The Trash tab is made afresh each time it is opened, so its rows are
    // always read anew; nothing of it lives while another tab shows.
    if (index == trash)
        buildTrashTab();
    else if (m_trashView)
        delete m_trashView.data();
    m_bodies->setCurrentIndex(index);
    // Only the Files tab searches; the text stays for when it comes back.
    m_bar->setMiddle(index == files ? m_search : nullptr);
    countBin();
    // Sent for each valid request, also when the tab was already the selected one.
    Q_EMIT tabChanged(index);
}

void StoragePage::buildTrashTab()
{
    // Choosing the Trash tab while it shows keeps the present view and its rows.
    if (m_trashView)
        return;
    NorvoTrashView::Settings settings;
    // The view lists two sources together: the recycle bin and the filer's own trash, which the
    // page made in its constructor.
    settings.sources = {&RecycleBin::instance(), m_filerTrash};
    settings.note = tr(kTrashNote);
    settings.onChanged = [this] { trashChanged(); };
    settings.sizeText = &FilesText::bytes;
    // Parented to the tab body, so a view still open when the page goes is deleted with it.
    m_trashView = new NorvoTrashView(std::move(settings), tabBody(trash));
    tabBody(trash)->layout()->addWidget(m_trashView);
}

void StoragePage::trashChanged()
{
    // Items may have come back into the open folder.
    ++m_refreshCount;
    m_filesView->refreshFromOutside();
    countBin();
}

void StoragePage::countBin()
{
    // The page may be destroyed while the bin is being read, hence the QPointer, tested after the
    // wait. It is passed as a parameter, which the coroutine keeps in its own frame; a lambda
    // capture would be gone once countBin() returns.
    QPointer<StoragePage> self(this);
    auto count = [](QPointer<StoragePage> page) -> QCoro::Task<void> {
        try {
            const int n = int((co_await RecycleBin::instance().all()).size());
            // Signals only a real change: going from 5 entries to 4 emits once, and counting 4
            // again on the next tab switch emits nothing.
            if (page && page->m_binCount != n) {
                page->m_binCount = n;
                Q_EMIT page->binCountChanged(n);
            }
        } catch (const std::exception& e) {
            // The last known count stays in place when the bin cannot be read.
            debugLog(QStringLiteral("trash count"), QString::fromUtf8(e.what()));
        }
    };
    count(self);
}

void StoragePage::loadShowTree()
{
    // With no stored choice m_showTree keeps the value it already has.
    if (const auto stored = Preferences::instance().getBool(QString::fromLatin1(kShowTreeKey)))
        m_showTree = *stored;
}

void StoragePage::setShowTree(bool show)
{
    // The view follows at once; saving comes after it, and a failed save is left to the log.
    m_showTree = show;
    m_filesView->setShowTree(show);
    Preferences::instance().setBool(QString::fromLatin1(kShowTreeKey), show);
    Preferences::instance().logIfNotSaved(QStringLiteral("files left pane"),
                                          show ? QStringLiteral("shown") : QStringLiteral("hidden"));
}

QAbstractButton* StoragePage::tabButton(int index) const
{
    return m_tabs->tab(index);
}

QWidget* StoragePage::tabBody(int index) const
{
    return m_bodies->widget(index);
}

} // namespace norvo
