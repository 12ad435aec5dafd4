/*
 * Draws a grid tile from the roles its model index answers and the current theme's colours. The
 * tile side held by the delegate drives both the cell size given to the view and the square
 * painted inside that cell, so a new side needs a fresh layout of the view. Painting goes in
 * layers: picture or fill, video badge, selection mark, then keyboard focus frame, so the later
 * ones stay visible over the earlier.
 */
#include "norvo_filer/ui/private/filer_grid_delegate.h"

#include <algorithm>

#include <QPainter>
#include <QPixmap>
#include <QRadialGradient>

#include "norvo_filer/ui/filer_grid_page.h"
#include "norvo_filer/ui/private/cached_icon.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

constexpr int kGap = FilerGridPage::kGap;
constexpr int kMarkSize = 24;
constexpr int kVideoIconSize = 18;
constexpr int kBrokenIconSize = 32;

} // namespace

int FilerGridDelegate::cell() const
{
    return m_tile + kGap;
}

QSize FilerGridDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(cell(), cell());
}

void FilerGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const ColorScheme scheme = ThemeController::current().scheme;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QRect tile(option.rect.x() + kGap, option.rect.y() + kGap, m_tile, m_tile);
    // The view passes the same painter from cell to cell, so the clip, hints, pen and brush set
    // below must be undone by restore().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipRect(tile);

    const QVariant thumb = index.data(FilerGridPage::ThumbnailRole);
    if (thumb.isValid()) {
        const QPixmap pixmap = thumb.value<QPixmap>();
        // Cover the square: the middle of the picture, cut to the tile's shape.
        const qreal side = std::min(pixmap.width(), pixmap.height());
        // A 400 by 300 pixmap gives side 300 and a source starting at (50, 0), so 50 columns are
        // cut from the left and right.
        const QRectF source((pixmap.width() - side) / 2.0, (pixmap.height() - side) / 2.0, side,
                            side);
        painter->drawPixmap(QRectF(tile), pixmap, source);
    } else {
        painter->fillRect(tile, scheme.surfaceContainerHighest);
        if (index.data(FilerGridPage::BrokenRole).toBool()) {
            // QRect::center() rounds down, hence the 1 added: in a 176 tile at 0 the centre is 87,
            // the icon starts at 72 and ends at 104, leaving 72 on both sides.
            painter->drawPixmap(tile.center().x() - kBrokenIconSize / 2 + 1,
                                tile.center().y() - kBrokenIconSize / 2 + 1,
                                cachedIcon(QStringLiteral("broken_image"), scheme.onSurfaceVariant,
                                           kBrokenIconSize, ratio));
        }
    }

    if (index.data(FilerGridPage::VideoRole).toBool()) {
        // QRect::right() and bottom() name the last pixel inside, so 1 is added to measure from
        // the true edge.
        const QPoint at(tile.right() + 1 - kGap - kVideoIconSize,
                        tile.bottom() + 1 - kGap - kVideoIconSize);
        // A faint shadow keeps the white badge readable on light pictures.
        painter->drawPixmap(
            at + QPoint(0, 1),
            cachedIcon(QStringLiteral("videocam"), QColor(0, 0, 0, 90), kVideoIconSize, ratio));
        painter->drawPixmap(
            at, cachedIcon(QStringLiteral("videocam"), Qt::white, kVideoIconSize, ratio));
    }

    if (index.data(FilerGridPage::SelectingRole).toBool())
        paintMark(painter, tile, index.data(FilerGridPage::SelectedRole).toBool(), scheme, ratio);

    // The frame needs both flags, so focus that came by a mouse click draws none.
    if (option.state & QStyle::State_HasFocus && option.state & QStyle::State_KeyboardFocusChange) {
        QPen pen(scheme.primary, 2);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // Half of the 2 wide pen falls outside its path; without the inset of 1 the clip would cut
        // that half off.
        painter->drawRect(QRectF(tile).adjusted(1, 1, -1, -1));
    }
    painter->restore();
}

// A chosen tile is dimmed and carries a filled check; the others an empty
// white ring; both over a soft shadow.
void FilerGridDelegate::paintMark(QPainter* painter, const QRect& tile, bool selected,
                                  const ColorScheme& scheme, qreal ratio)
{
    if (selected)
        painter->fillRect(tile, QColor(0, 0, 0, qRound(0.38 * 255)));
    const QRectF icon(tile.x() + kGap, tile.y() + kGap, kMarkSize, kMarkSize);
    const QPointF centre = icon.center();
    // The symbol's circle is 20 of its 24; the shadow is that circle blurred by 4.
    const qreal radius = 10;
    QRadialGradient shadow(centre, radius + 4);
    shadow.setColorAt(0, QColor(0, 0, 0, qRound(0.54 * 255)));
    // The stop lies at 10 / 14, about 0.71, right at the circle's edge, where the alpha has halved
    // from 138 to 69 before fading to nothing at 14.
    shadow.setColorAt(radius / (radius + 4), QColor(0, 0, 0, qRound(0.54 * 255 / 2)));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(shadow);
    painter->drawEllipse(centre, radius + 4, radius + 4);
    if (selected) {
        painter->setBrush(scheme.primary);
        painter->drawEllipse(centre, radius, radius);
        const int check = 16;
        painter->drawPixmap(QPointF(centre.x() - check / 2.0, centre.y() - check / 2.0),
                            cachedIcon(QStringLiteral("check"), scheme.onPrimary, check, ratio));
    } else {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(Qt::white, 2));
        // A 2 wide pen on radius 9 covers 8 to 10, so the ring ends where the filled check does.
        painter->drawEllipse(centre, radius - 1, radius - 1);
    }
}

} // namespace norvo
