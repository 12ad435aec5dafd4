#pragma once

#include <optional>

#include <QHash>
#include <QImage>
#include <QWidget>

#include <QCoroTask>

#include "norvo_media/services/media_library.h"

namespace norvo {

class FilerThumbnail;

/**
 * @brief The picture of a card: the item's thumbnail at once, then, for a
 * photo, its full picture decoded off the UI thread and drawn over it,
 * covering the area.
 */
class FilerFullImage : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kThumbnailSize = 1024;

    FilerFullImage(LibraryItem item, MediaLibrary& library, QWidget* parent = nullptr);
    ~FilerFullImage() override;

    // Looks the file up again only when the id differs; the picture on
    // screen stays until the new one is decoded.
    void setItem(const LibraryItem& item);
    const LibraryItem& item() const { return m_item; }
    // Looks up and decodes the photo likely to come next, so that setItem
    // can show it at once.
    void prefetch(const LibraryItem& item);
    // Whether that item's photo is decoded ahead and would show at once.
    bool isReadyAhead(const QString& id) const { return m_ready.contains(id); }
    FilerThumbnail* thumbnail() const { return m_thumbnail; }
    // The full picture on screen; null while the thumbnail shows.
    QImage picture() const { return m_picture; }

Q_SIGNALS:
    // The full picture came, or was found missing (the thumbnail stays).
    void pictureSettled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QCoro::Task<void> load();
    QCoro::Task<void> decode(int pass);
    QCoro::Task<void> fetch(LibraryItem item);
    void startLoad();
    void present(QImage picture, bool scaledDown);
    // The pixels the picture must cover now.
    QSize target() const;

    LibraryItem m_item;
    MediaLibrary& m_library;
    FilerThumbnail* m_thumbnail;
    QImage m_picture;
    // The picture was decoded smaller than its file: growing the area asks for a sharper one.
    bool m_scaledDown = false;
    // The current item's file once looked up; empty before and without one.
    QString m_path;
    // The file is known but the picture waits for the card to be on screen.
    bool m_waitingForPlace = false;
    struct Ready
    {
        QString path;
        QImage picture;
        bool scaledDown = false;
    };
    // The photo decoded ahead, by id; at most one.
    QHash<QString, Ready> m_ready;
    // The item to decode ahead once the picture is on screen.
    std::optional<LibraryItem> m_ahead;
    // The id being decoded ahead, or empty.
    QString m_fetching;
    // Counts lookups, so that a late answer for an earlier item is dropped.
    int m_pass = 0;
};

} // namespace norvo
