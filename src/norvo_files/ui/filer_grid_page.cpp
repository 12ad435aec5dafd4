/*
 * Puts an app bar above a stack that shows either a centred label or a grid of item names. Data
 * runs one way: the provider is called, the names of its items are copied into a string list
 * model, and the grid draws from that model. The constructor does this once and the filer's change
 * signal does it again; the items themselves are not kept between reloads.
 */
#include "norvo_files/ui/filer_grid_page.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QStringListModel>
#include <QVBoxLayout>

#include "norvo_files/services/photo_filer.h"
#include "norvo_ui/bars/norvo_app_bar.h"

namespace norvo {

namespace {

constexpr int kCellWidth = 168;
constexpr int kCellHeight = 48;

} // namespace

// The bar takes its text from m_title because the parameter has been moved from by then, so
// m_title must stay declared before m_bar.
FilerGridPage::FilerGridPage(QString title, Provider items, PhotoFiler& filer, bool filedView, QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      m_items(std::move(items)),
      m_filedView(filedView),
      m_bar(new NorvoAppBar(m_title, this)),
      m_body(new QStackedWidget(this)),
      m_empty(new QLabel(tr("Nothing here."), m_body)),
      m_grid(new QListView(m_body)),
      m_model(new QStringListModel(this))
{
    setObjectName(QStringLiteral("filerGridPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);

    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("norvoText", QStringLiteral("bodyLarge"));

    // Thousands of items stay smooth: one view over a model, equal cells.
    m_grid->setModel(m_model);
    m_grid->setViewMode(QListView::IconMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setUniformItemSizes(true);
    m_grid->setGridSize(QSize(kCellWidth, kCellHeight));
    m_grid->setTextElideMode(Qt::ElideMiddle);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setSpacing(4);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);

    connect(&filer, &PhotoFiler::changed, this, &FilerGridPage::reload);
    reload();
}

void FilerGridPage::reload()
{
    QStringList names;
    // Calling an empty std::function throws, so a page without a provider keeps an empty list and
    // shows the label.
    if (m_items) {
        const QList<LibraryItem> items = m_items();
        names.reserve(items.size());
        for (const LibraryItem& item : items)
            names.append(item.name);
    }
    m_model->setStringList(names);
    // The cast gives both branches one type, as the label and the grid pointers do not convert to
    // each other.
    m_body->setCurrentWidget(names.isEmpty() ? static_cast<QWidget*>(m_empty) : m_grid);
}

} // namespace norvo
