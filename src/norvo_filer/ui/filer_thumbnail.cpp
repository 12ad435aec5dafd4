/*
 * Shows one library item as a picture: request() asks the library for bytes, has them decoded on
 * another thread and stores the result, and paintEvent() draws whatever is stored. A request
 * number ties each answer to the item it was asked for, so a late answer is dropped. Exceptions,
 * empty answers and bytes that do not decode all end as a null picture, which is painted as the
 * broken icon.
 */
#include "norvo_filer/ui/filer_thumbnail.h"

#include <exception>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/off_thread.h"

namespace norvo {

namespace {

constexpr int kBrokenIconSize = 32;

QImage decode(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file; without it a photo taken sideways would lie on
    // its side.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

FilerThumbnail::FilerThumbnail(LibraryItem item, MediaLibrary& library, int size, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_library(library), m_size(size)
{
    setObjectName(QStringLiteral("filerThumbnail"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    request();
}

FilerThumbnail::~FilerThumbnail() = default;

void FilerThumbnail::setItem(const LibraryItem& item)
{
    // Compared before m_item is overwritten, or the ids would always match.
    const bool same = item.id == m_item.id;
    m_item = item;
    if (!same)
        request();
}

void FilerThumbnail::setFitsInside(bool fitsInside)
{
    m_fitsInside = fitsInside;
    // A fitted picture can leave bands unpainted, so the widget may no longer claim to fill its
    // whole area.
    setAttribute(Qt::WA_OpaquePaintEvent, !fitsInside);
    update();
}

void FilerThumbnail::request()
{
    // The picture on screen stays until the new one is decoded, so moving
    // to the next item does not blink through the empty fill.
    const int pass = ++m_pass;
    m_loaded = false;
    m_broken = false;
    update();

    // Captures nothing: parameters are copied into the coroutine's frame, while captures would die
    // with the lambda when request() returns.
    auto run = [](QPointer<FilerThumbnail> self, MediaLibrary* library, LibraryItem item, int size,
                  int pass) -> QCoro::Task<void> {
        std::optional<QByteArray> bytes;
        try {
            QCoro::Task<std::optional<QByteArray>> asking = library->thumbnail(item, size);
            bytes = co_await std::move(asking);
        } catch (const std::exception&) {
            // The library logs its own failures; here it only means no picture.
            bytes.reset();
        }
        // If request 1 answers after setItem() has started request 2, it finds m_pass at 2 and
        // stops without touching the newer state.
        if (!self || self->m_pass != pass)
            co_return;
        QImage picture;
        if (bytes && !bytes->isEmpty()) {
            // Off the UI thread: a grid decodes dozens of these at once.
            QCoro::Task<QImage> decoding = offThread([data = *bytes] { return decode(data); });
            picture = co_await std::move(decoding);
            if (!self || self->m_pass != pass)
                co_return;
        }
        self->m_loaded = true;
        self->m_broken = picture.isNull();
        // A null result also clears the previous item's picture, which lets paintEvent() reach the
        // broken icon.
        self->m_picture = picture;
        self->update();
        Q_EMIT self->loaded();
    };
    run(QPointer<FilerThumbnail>(this), &m_library, m_item, m_size, pass);
}

void FilerThumbnail::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull()) {
        // Covers the area: scaled to fill both sides, the overflow cut
        // evenly; or whole inside it, centred.
        const QSizeF source = m_picture.size();
        const double sx = width() / source.width();
        const double sy = height() / source.height();
        // For a 400x300 picture in a 200x200 widget the factors are 0.5 and 0.67: fitting gives
        // 200x150 with 25 free above and below, covering gives about 267x200 with 33 cut off on
        // each side.
        const double scale = m_fitsInside ? std::min(sx, sy) : std::max(sx, sy);
        const QSizeF shown = source * scale;
        const QRectF target(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2),
                            shown);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
        return;
    }
    const ColorScheme scheme = ThemeController::current().scheme;
    painter.fillRect(rect(), scheme.surfaceContainerHighest.isValid()
                                 ? scheme.surfaceContainerHighest
                                 : scheme.surface);
    if (m_broken) {
        const QPixmap icon =
            IconFont::pixmap(QStringLiteral("broken_image"), scheme.onSurfaceVariant,
                             kBrokenIconSize, devicePixelRatioF());
        // The pixmap's size is in device pixels: 64 at a ratio of 2 takes up 32 here, so centring
        // must use the divided size.
        const QSizeF logical = QSizeF(icon.size()) / icon.devicePixelRatio();
        painter.drawPixmap(
            QPointF((width() - logical.width()) / 2, (height() - logical.height()) / 2), icon);
    }
}

} // namespace norvo
