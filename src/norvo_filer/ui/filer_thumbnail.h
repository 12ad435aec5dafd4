#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include "norvo_media/services/media_library.h"

namespace norvo {

/**
 * @brief A thumbnail of a photo-library item at a given size, covering its
 * area: a plain fill while it is asked for, a broken-picture icon when the
 * library has none.
 */
class FilerThumbnail : public QWidget
{
    Q_OBJECT
public:
    // `size`: the pixels asked of the library (256 in a strip, 384 in a
    // grid, 1024 on a card, 1600 in the viewer).
    FilerThumbnail(LibraryItem item, MediaLibrary& library, int size, QWidget* parent = nullptr);
    ~FilerThumbnail() override;

    // Asks the library again only when the id differs from the shown one's.
    void setItem(const LibraryItem& item);
    const LibraryItem& item() const { return m_item; }
    int size() const { return m_size; }

    // Draws the picture whole inside the area (as the viewer shows it)
    // instead of covering it; the area around it is left to the parent.
    void setFitsInside(bool fitsInside);
    bool fitsInside() const { return m_fitsInside; }

    // Whether the library's answer for the current item has come.
    bool isLoaded() const { return m_loaded; }
    // Whether it came without a picture (or with one that does not decode).
    bool isBroken() const { return m_broken; }
    // The picture on screen; null while there is none.
    QImage picture() const { return m_picture; }

Q_SIGNALS:
    // The library answered and the answer was decoded (or found missing).
    void loaded();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void request();

    LibraryItem m_item;
    MediaLibrary& m_library;
    int m_size;
    // Counts requests, so that an answer for an item shown earlier is dropped.
    int m_pass = 0;
    bool m_loaded = false;
    bool m_broken = false;
    bool m_fitsInside = false;
    QImage m_picture;
};

} // namespace norvo
