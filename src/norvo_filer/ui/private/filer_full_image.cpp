#include "norvo_filer/ui/private/filer_full_image.h"

#include <exception>

#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include "norvo_filer/ui/filer_thumbnail.h"
#include "platform/debug_log.h"
#include "platform/detach.h"
#include "platform/off_thread.h"

namespace norvo {

namespace {

// Before the card has its size the picture is decoded this large, which
// covers a card on most screens.
constexpr int kFallbackSide = 1600;
// A picture decoded for a smaller area is decoded again once the area grows
// past it by this much; less would not be seen.
constexpr qreal kRegrow = 1.25;

struct Decoded
{
    QImage picture;
    bool scaledDown = false;
};

// Decodes no more pixels than the area needs: a phone photo is 12
// megapixels, the card about one.
Decoded decodeFile(const QString& path, QSize target)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    Decoded result;
    const QSize stored = reader.size();
    if (stored.isValid() && !target.isEmpty()) {
        // Scaling happens before the file's own rotation is applied.
        const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
        const QSize upright = turned ? stored.transposed() : stored;
        const QSize cover = upright.scaled(target, Qt::KeepAspectRatioByExpanding);
        if (cover.width() < upright.width() && cover.height() < upright.height()) {
            reader.setScaledSize(turned ? cover.transposed() : cover);
            result.scaledDown = true;
        }
    }
    result.picture = reader.read();
    return result;
}

// The file decoded off the UI thread; none when the pool dropped the work
// before it ran (as it may while the application quits).
QCoro::Task<std::optional<Decoded>> decodeOffThread(QString path, QSize target)
{
    try {
        QCoro::Task<Decoded> decoding =
            offThread([path = std::move(path), target] { return decodeFile(path, target); });
        co_return co_await std::move(decoding);
    } catch (const OffThreadCancelled&) {
        co_return std::nullopt;
    }
}

// The part of a picture that covers an area of another shape, centred.
QRectF coverSource(QSizeF picture, QSizeF area)
{
    if (area.isEmpty() || picture.isEmpty())
        return QRectF(QPointF(0, 0), picture);
    const qreal scale = std::max(area.width() / picture.width(), area.height() / picture.height());
    const QSizeF seen(area.width() / scale, area.height() / scale);
    return QRectF(
        QPointF((picture.width() - seen.width()) / 2, (picture.height() - seen.height()) / 2),
        seen);
}

} // namespace

FilerFullImage::FilerFullImage(LibraryItem item, MediaLibrary& library, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_library(library),
      m_thumbnail(new FilerThumbnail(m_item, library, kThumbnailSize, this))
{
    setObjectName(QStringLiteral("filerFullImage"));
    startLoad();
}

FilerFullImage::~FilerFullImage() = default;

void FilerFullImage::setItem(const LibraryItem& item)
{
    const bool same = item.id == m_item.id;
    m_item = item;
    m_thumbnail->setItem(item);
    if (same)
        return;
    const auto ready = m_ready.constFind(item.id);
    if (ready == m_ready.constEnd()) {
        startLoad();
        return;
    }
    // Decoded ahead while the previous card was on screen: no moment of the
    // previous picture over this item.
    ++m_pass;
    m_waitingForPlace = false;
    m_path = ready->path;
    present(ready->picture, ready->scaledDown);
}

void FilerFullImage::prefetch(const LibraryItem& item)
{
    if (item.kind == CameraKind::video || item.id == m_item.id || m_ready.contains(item.id) ||
        m_fetching == item.id)
        return;
    // Before the card is on screen its size is a guess: fetch once it is placed.
    if (!isVisible()) {
        m_ahead = item;
        return;
    }
    m_ahead.reset();
    detach(fetch(item), "media library file");
}

QCoro::Task<void> FilerFullImage::fetch(LibraryItem item)
{
    QPointer<FilerFullImage> self(this);
    m_fetching = item.id;
    auto finding = m_library.file(item);
    const std::optional<QString> path = co_await std::move(finding);
    if (!self || m_fetching != item.id)
        co_return;
    if (!path) {
        m_fetching.clear();
        co_return;
    }
    QCoro::Task<std::optional<Decoded>> decoding = decodeOffThread(*path, target());
    const std::optional<Decoded> decoded = co_await std::move(decoding);
    if (!self || m_fetching != item.id)
        co_return;
    m_fetching.clear();
    if (!decoded || decoded->picture.isNull())
        co_return;
    // One picture ahead is all a swipe needs; older ones only hold memory.
    m_ready.clear();
    m_ready.insert(item.id, Ready{*path, decoded->picture, decoded->scaledDown});
}

QSize FilerFullImage::target() const
{
    if (width() < 2 || height() < 2)
        return QSize(kFallbackSide, kFallbackSide);
    return (QSizeF(size()) * devicePixelRatioF()).toSize();
}

void FilerFullImage::startLoad()
{
    detach(load(), "media library file");
}

QCoro::Task<void> FilerFullImage::load()
{
    const int pass = ++m_pass;
    m_path.clear();
    m_waitingForPlace = false;
    if (m_item.kind == CameraKind::video) {
        present({}, false);
        co_return;
    }
    QPointer<FilerFullImage> self(this);
    auto finding = m_library.file(m_item);
    const std::optional<QString> path = co_await std::move(finding);
    if (!self || pass != m_pass)
        co_return;
    if (!path) {
        present({}, false);
        co_return;
    }
    m_path = *path;
    // The size to decode for is known once the card is laid out on screen;
    // a picture decoded for a smaller guess would show blurred first.
    if (!isVisible()) {
        m_waitingForPlace = true;
        co_return;
    }
    auto decoding = decode(pass);
    co_await std::move(decoding);
}

QCoro::Task<void> FilerFullImage::decode(int pass)
{
    QPointer<FilerFullImage> self(this);
    QCoro::Task<std::optional<Decoded>> decoding = decodeOffThread(m_path, target());
    const std::optional<Decoded> decoded = co_await std::move(decoding);
    if (!self || pass != m_pass)
        co_return;
    // A decode that never ran leaves the thumbnail, as one that failed does.
    present(decoded ? decoded->picture : QImage(), decoded && decoded->scaledDown);
}

void FilerFullImage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // After the layouts that showing set off have given the card its size.
    if (m_waitingForPlace) {
        m_waitingForPlace = false;
        const int pass = m_pass;
        QTimer::singleShot(0, this, [this, pass] {
            if (pass == m_pass)
                detach(decode(pass), "media library file");
        });
    }
    if (m_ahead)
        QTimer::singleShot(0, this, [this] {
            if (m_ahead)
                prefetch(*std::exchange(m_ahead, std::nullopt));
        });
}

void FilerFullImage::present(QImage picture, bool scaledDown)
{
    m_picture = std::move(picture);
    m_scaledDown = scaledDown;
    m_thumbnail->setVisible(m_picture.isNull());
    update();
    Q_EMIT pictureSettled();
}

void FilerFullImage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_thumbnail->setGeometry(rect());
    if (m_picture.isNull() || !m_scaledDown)
        return;
    const QSize wanted = QSize(m_picture.size()).scaled(target(), Qt::KeepAspectRatioByExpanding);
    if (wanted.width() > m_picture.width() * kRegrow && !m_path.isEmpty())
        detach(decode(m_pass), "media library file");
}

void FilerFullImage::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(rect()), m_picture, coverSource(m_picture.size(), size()));
}

} // namespace norvo
