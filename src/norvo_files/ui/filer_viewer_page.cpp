#include "norvo_files/ui/filer_viewer_page.h"

#include "norvo_files/services/photo_filer.h"

namespace norvo {

FilerViewerPage::FilerViewerPage(LibraryItem item, PhotoFiler& filer, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_filer(filer)
{
}

FilerViewerPage::~FilerViewerPage() = default;

QCoro::Task<void> FilerViewerPage::open(QWidget*, LibraryItem, PhotoFiler&)
{
    // Not pushed yet: the page is being built.
    co_return;
}

} // namespace norvo
