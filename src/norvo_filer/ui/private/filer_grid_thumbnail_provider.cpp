#include "norvo_filer/ui/private/filer_grid_thumbnail_provider.h"

#include <algorithm>
#include <exception>
#include <optional>

#include <QBuffer>
#include <QImageReader>
#include <QPointer>

#include "platform/debug_log.h"
#include "platform/off_thread.h"

namespace norvo {

namespace {

// Decoded tiles are small (at most a tile's device pixels), so this holds
// several screenfuls of even a large window; what scrolls far away goes first.
constexpr qsizetype kPixmapBudget = 64 * 1024 * 1024;
// Requests at a time: enough to fill a screen quickly, few enough that a
// fast scroll does not queue work for tiles long gone by.
constexpr int kMaxRunning = 6;

// Reads a thumbnail scaled so that its shorter side covers `side` pixels;
// runs on a worker thread, so it touches nothing but its arguments.
QImage decodeCovering(const QByteArray& bytes, int side)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty() && side > 0) {
        const qreal scale = qreal(side) / std::min(full.width(), full.height());
        if (scale < 1.0)
            reader.setScaledSize(QSize(std::max(1, qRound(full.width() * scale)),
                                       std::max(1, qRound(full.height() * scale))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void logThumbnailFailure(const QString& error)
{
    debugLog(QStringLiteral("media library thumbnail"), error);
}

} // namespace

FilerGridThumbnailProvider::FilerGridThumbnailProvider(int askedSize, QObject* parent)
    : QObject(parent), m_askedSize(askedSize)
{
    m_cache.setMaxCost(kPixmapBudget);
}

FilerGridThumbnailProvider::~FilerGridThumbnailProvider() = default;

void FilerGridThumbnailProvider::want(const QList<LibraryItem>& items, int side)
{
    m_side = side;
    m_wanted.clear();
    for (const LibraryItem& item : items) {
        if (!m_cache.contains(item.id) && !m_broken.contains(item.id) &&
            !m_running.contains(item.id))
            m_wanted.append(item);
    }
    pump();
}

void FilerGridThumbnailProvider::forgetBrokenExcept(const QSet<QString>& ids)
{
    for (auto it = m_broken.begin(); it != m_broken.end();)
        it = ids.contains(*it) ? std::next(it) : m_broken.erase(it);
}

void FilerGridThumbnailProvider::pump()
{
    while (m_running.size() < kMaxRunning && !m_wanted.isEmpty()) {
        LibraryItem item = m_wanted.takeFirst();
        m_running.insert(item.id);
        fetch(std::move(item), m_side);
    }
}

QCoro::Task<void> FilerGridThumbnailProvider::fetch(LibraryItem item, int side)
{
    QPointer<FilerGridThumbnailProvider> self(this);
    const QString id = item.id;
    std::optional<QByteArray> bytes;
    try {
        auto asking = MediaLibrary::instance().thumbnail(std::move(item), m_askedSize);
        bytes = co_await std::move(asking);
    } catch (const std::exception& e) {
        logThumbnailFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        logThumbnailFailure(QStringLiteral("unknown error"));
    }
    if (!self)
        co_return;
    QImage image;
    if (bytes && !bytes->isEmpty()) {
        QCoro::Task<QImage> decoding =
            offThread([data = *bytes, side] { return decodeCovering(data, side); });
        image = co_await std::move(decoding);
        if (!self)
            co_return;
    }
    m_running.remove(id);
    if (image.isNull()) {
        m_broken.insert(id);
    } else {
        auto* pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
        const qsizetype cost = qsizetype(pixmap->width()) * pixmap->height() * 4;
        m_cache.insert(id, pixmap, cost);
    }
    Q_EMIT ready(id);
    pump();
}

} // namespace norvo
