/*
 * Sets up the page that goes through photos, keeping its settings and provider without asking for
 * items yet. The filer is held by reference, so it must outlive the page.
 */
#include "norvo_files/ui/photo_filer_page.h"

#include "norvo_files/services/photo_filer.h"

namespace norvo {

PhotoFilerPage::PhotoFilerPage(QString title, FilerGridPage::Provider items, PhotoFiler& filer,
                               bool marksReviewed, bool filedView, QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      m_items(std::move(items)),
      m_filer(filer),
      m_marksReviewed(marksReviewed),
      m_filedView(filedView)
{
    setObjectName(QStringLiteral("photoFilerPage"));
}

PhotoFilerPage::~PhotoFilerPage() = default;

} // namespace norvo
