/*
 * Builds a page from a top bar with a search field, a row of three tab buttons and a stack of
 * three bodies. One index ties them together: it is the button id, the stack index and the
 * position in kTabs. A click goes through showTab, which moves the check mark, the body and the
 * search field's visibility before announcing the change. The tree setting is read from the
 * preferences during construction and written back by setShowTree.
 */
#include "norvo_files/ui/storage_page.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "norvo_files/ui/files_view.h"
#include "norvo_palen_files/nav_buttons.h"
#include "norvo_ui/bars/bar_search_field.h"
#include "norvo_ui/theme/icon_font.h"
#include "platform/preferences.h"

namespace norvo {

namespace {

struct TabItem
{
    const char* icon;
    const char* label;
};

// The order must match StoragePage::Tab: entry 2 belongs to the button with id 2 and to body 2.
// The loops below run to a literal 3, so a fourth entry needs them changed too.
constexpr TabItem kTabs[] = {
    {"folder", "Files"},
    {"photo_library", "Photo Filer"},
    {"delete", "Trash"},
};

// The layout moves `middle` under the new bar, whatever parent it was made with, and the stretch
// of 1 gives it the width left over by the buttons and the title.
QWidget* makeBar(QWidget* parent, QWidget* middle)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("norvoAppBar"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 4, 16, 4);
    layout->setSpacing(8);
    layout->addWidget(new NavButtons(std::nullopt, bar));
    auto* title = new QLabel(QObject::tr("Files"), bar);
    title->setObjectName(QStringLiteral("norvoAppBarTitle"));
    layout->addWidget(title);
    layout->addSpacing(8);
    layout->addWidget(middle, 1);
    bar->setFixedHeight(64);
    return bar;
}

} // namespace

StoragePage::StoragePage(QWidget* parent)
    : QWidget(parent), m_tabs(new QButtonGroup(this)), m_bodies(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("storagePage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_search = new BarSearchField(tr("Search this folder"), this);
    m_search->setObjectName(QStringLiteral("filesSearch"));
    m_search->setMaximumWidth(560);
    layout->addWidget(makeBar(this, m_search));
    // Must run before the loop below, because FilesView takes m_showTree in its constructor.
    loadShowTree();

    auto* tabBar = new QWidget(this);
    tabBar->setObjectName(QStringLiteral("norvoTabBar"));
    auto* tabLayout = new QHBoxLayout(tabBar);
    tabLayout->setContentsMargins(12, 4, 12, 4);
    tabLayout->setSpacing(8);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QToolButton(tabBar);
        button->setText(tr(kTabs[i].label));
        button->setAccessibleName(button->text());
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(24, 24));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setMinimumHeight(48);
        button->setProperty("norvoTab", true);
        m_tabs->addButton(button, i);
        tabLayout->addWidget(button);

        // Tab bodies are filled by the Files, Photo Filer and Trash tabs.
        auto* body = new QWidget(m_bodies);
        body->setObjectName(QStringLiteral("storageTabBody%1").arg(i));
        m_bodies->addWidget(body);
        if (i == files) {
            auto* bodyLayout = new QVBoxLayout(body);
            bodyLayout->setContentsMargins(0, 0, 0, 0);
            m_filesView = new FilesView(m_showTree, body);
            bodyLayout->addWidget(m_filesView);
        }
    }
    layout->addWidget(tabBar);
    layout->addWidget(m_bodies, 1);

    connect(m_tabs, &QButtonGroup::idClicked, this, &StoragePage::showTab);
    connect(m_search, &BarSearchField::changed, m_filesView, &FilesView::setQuery);
    connect(m_filesView, &FilesView::clearQueryRequested, this, [this] {
        m_search->setText({});
        m_filesView->setQuery({});
    });
    connect(m_filesView, &FilesView::showTreeRequested, this, &StoragePage::setShowTree);
    // idClicked comes from clicks, not from setChecked, so showTab does not run here and no
    // tabChanged is sent; m_tab and the stack already stand at 0.
    m_tabs->button(files)->setChecked(true);
    refreshIcons();
}

// The icons are drawn in the text colour of the moment, so a palette change has to make them anew.
void StoragePage::refreshIcons()
{
    const QColor ink = palette().color(QPalette::WindowText);
    for (int i = 0; i < 3; ++i)
        m_tabs->button(i)->setIcon(IconFont::icon(QString::fromLatin1(kTabs[i].icon), ink, 24));
}

void StoragePage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refreshIcons();
}

void StoragePage::showTab(int index)
{
    // With three bodies, -1 and 3 are ignored without a signal, while choosing the current tab
    // again still emits tabChanged.
    if (index < 0 || index >= m_bodies->count())
        return;
    m_tab = index;
    m_tabs->button(index)->setChecked(true);
    m_bodies->setCurrentIndex(index);
    // Only the Files tab searches; the text stays for when it comes back.
    m_search->setVisible(index == files);
    Q_EMIT tabChanged(index);
}

void StoragePage::loadShowTree()
{
    // With nothing stored, m_showTree keeps its default of true.
    if (const auto stored = Preferences::instance().getBool(QString::fromLatin1(kShowTreeKey)))
        m_showTree = *stored;
}

void StoragePage::setShowTree(bool show)
{
    m_showTree = show;
    m_filesView->setShowTree(show);
    Preferences::instance().setBool(QString::fromLatin1(kShowTreeKey), show);
}

QToolButton* StoragePage::tabButton(int index) const
{
    // Null when no button has this id: the cast passes null through.
    return qobject_cast<QToolButton*>(m_tabs->button(index));
}

QWidget* StoragePage::tabBody(int index) const
{
    return m_bodies->widget(index);
}

} // namespace norvo
