#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QWidget>

#include <QCoroTask>

#include "norvo_media/services/media_library.h"

namespace norvo {

class PhotoFiler;

/**
 * @brief One photo or video of the Photo Filer full screen on black, with
 * pan and zoom, Copy (photos) and Share.
 */
class FilerViewerPage : public QWidget
{
    Q_OBJECT
public:
    FilerViewerPage(LibraryItem item, PhotoFiler& filer, QWidget* parent = nullptr);
    ~FilerViewerPage() override;

    /** Pushes a viewer of the item on the page stack above `from`; completes when it is closed. */
    static QCoro::Task<void> open(QWidget* from, LibraryItem item, PhotoFiler& filer);

    const LibraryItem& item() const { return m_item; }

private:
    LibraryItem m_item;
    PhotoFiler& m_filer;
};

} // namespace norvo
