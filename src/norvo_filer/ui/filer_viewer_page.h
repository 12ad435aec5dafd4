#pragma once

#include <memory>
#include <optional>

#include <QFuture>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QTransform>
#include <QWidget>

#include <QCoroTask>

#include "norvo_media/services/media_library.h"

class QPushButton;

namespace norvo {

class NorvoAppBar;
class NorvoBusyDot;
class PhotoFiler;

namespace filer_viewer {
class ZoomView;
} // namespace filer_viewer

/**
 * @brief One photo or video of the Photo Filer full screen on black, with
 * pan and zoom, Edit (when editors are installed), Copy (photos) and Share.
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
    // Null when no editors are installed.
    QPushButton* editButton() const { return m_editButton; }
    // An edit is running: Edit is disabled and its button spins.
    bool isBusy() const { return m_busy; }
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

    // Edits the item into a new copy of the library; the item stays as it was.
    QCoro::Task<void> edit();
    QCoro::Task<void> copy();
    QCoro::Task<void> share();

Q_SIGNALS:
    // The full picture is on screen.
    void fullPictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void doubleTapped();
    void zoomByKey(double factor);
    QCoro::Task<void> showFullPicture();
    // The item's file; when it has none, says `whenNone`. None as well when
    // the page is gone by then.
    QCoro::Task<std::optional<QString>> fileOrSay(QString whenNone);
    void setBusy(bool busy);
    void restyleEdit();

    LibraryItem m_item;
    PhotoFiler& m_filer;
    NorvoAppBar* m_bar;
    filer_viewer::ZoomView* m_zoomView;
    QPushButton* m_shareButton;
    QPushButton* m_editButton = nullptr;
    NorvoBusyDot* m_editSpinner = nullptr;
    // The bar's Edit, which the bar may move into its "More" menu.
    QPointer<QWidget> m_editAction;
    QFuture<std::optional<QString>> m_file;
    std::optional<QPointF> m_lastTap;
    bool m_fullPicture = false;
    bool m_busy = false;
};

} // namespace norvo
