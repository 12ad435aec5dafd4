#pragma once

#include <memory>
#include <optional>

#include <QFuture>
#include <QImage>
#include <QPointF>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <QCoroTask>

#include "norvo_media/services/media_library.h"

class QPushButton;

namespace norvo {

class NorvoAppBar;
class PhotoFiler;

namespace filer_viewer {
class ZoomView;
} // namespace filer_viewer

/**
 * @brief One photo or video of the Photo Filer full screen on black, with
 * pan and zoom, Copy (photos) and Share.
 */
class FilerViewerPage : public QWidget
{
    Q_OBJECT
public:
    // One press of + or − scales the picture by this much.
    static constexpr double kKeyZoom = 1.25;

    FilerViewerPage(LibraryItem item, PhotoFiler& filer, QWidget* parent = nullptr);
    ~FilerViewerPage() override;

    /** Pushes a viewer of the item on the page stack above `from`; completes when it is closed. */
    static QCoro::Task<void> open(QWidget* from, LibraryItem item, PhotoFiler& filer);

    const LibraryItem& item() const { return m_item; }

    NorvoAppBar* appBar() const { return m_bar; }
    QPushButton* shareButton() const { return m_shareButton; }
    // What the picture area shows now: the thumbnail, the full picture or
    // the inline video; it is scaled and moved by the zoom.
    QWidget* picture() const;
    // The pan and zoom of the picture area: the identity when unzoomed.
    QTransform zoom() const;
    // Whether the full picture from the file replaced the thumbnail.
    bool showsFullPicture() const { return m_fullPicture; }

    // The item's local file, looked up once and shared by the picture,
    // Copy and Share.
    QCoro::Task<std::optional<QString>> file();

    QCoro::Task<void> copy();
    QCoro::Task<void> share();

Q_SIGNALS:
    // The full picture is on screen.
    void fullPictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void doubleTapped();
    void zoomByKey(double factor);
    QCoro::Task<void> showFullPicture();

    LibraryItem m_item;
    PhotoFiler& m_filer;
    NorvoAppBar* m_bar;
    filer_viewer::ZoomView* m_zoomView;
    QPushButton* m_shareButton;
    QFuture<std::optional<QString>> m_file;
    std::optional<QPointF> m_lastTap;
    bool m_fullPicture = false;
};

} // namespace norvo
