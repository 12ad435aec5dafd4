/*
 * Fills its area with the palette's window colour and keeps one library item, where a new item id
 * raises the pass counter and clears the loaded and broken flags.
 */
#include "norvo_files/ui/filer_thumbnail.h"

#include <QPainter>

namespace norvo {

FilerThumbnail::FilerThumbnail(LibraryItem item, MediaLibrary& library, int size, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_library(library), m_size(size)
{
}

FilerThumbnail::~FilerThumbnail() = default;

void FilerThumbnail::setItem(const LibraryItem& item)
{
    // An equal id only renews the stored details.
    if (item.id == m_item.id) {
        m_item = item;
        return;
    }
    m_item = item;
    request();
}

void FilerThumbnail::request()
{
    ++m_pass;
    m_loaded = false;
    m_broken = false;
}

void FilerThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
}

} // namespace norvo
