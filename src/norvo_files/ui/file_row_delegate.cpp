/*
 * Draws each row in layers: background, tick box, icon, two lines of text and finally a ring, so
 * the ring lies on top. Colours and fonts are read from the current theme at every paint, while
 * the glyph pixmaps are kept in a cache shared by all rows of the delegate.
 */
#include "norvo_files/ui/file_row_delegate.h"

#include <QPainter>

#include "norvo_files/ui/files_model.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

FileRowDelegate::FileRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The width is 0 until setRowWidth is called, and that setter only stores the number without
    // announcing a size change.
    return {m_rowWidth, kRowHeight};
}

QRect FileRowDelegate::tickRect(const QRect& row)
{
    return {row.left(), row.top(), kTickWidth, row.height()};
}

QPixmap FileRowDelegate::glyph(const QString& symbol, const QColor& colour, int size, qreal dpr,
                               IconFont::Style style) const
{
    // The key holds everything that affects the pixmap, including the colour's alpha, so a theme
    // or screen scale change leads to a new entry rather than a stale one. Any new drawing
    // parameter must be added here too.
    const QString key = symbol % u'|' % QString::number(colour.rgba(), 16) % u'|'
                        % QString::number(size) % u'|' % QString::number(dpr) % u'|'
                        % QString::number(static_cast<int>(style));
    auto it = m_glyphs.find(key);
    if (it == m_glyphs.end())
        it = m_glyphs.insert(key, IconFont::pixmap(symbol, colour, size, dpr, style));
    return *it;
}

void FileRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    const Theme theme = ThemeController::current();
    const ColorScheme& s = theme.scheme;
    const QRect r = option.rect;
    const bool ticked = index.data(FilesModel::TickedRole).toBool();
    // Glyphs are made at the device's pixel ratio to stay sharp; without a device the ratio is 1.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool dropTarget = index.row() == m_dropRow;
    // A ticked row or drop target takes the full fill, and the hover tint applies only when
    // neither holds.
    if (ticked || dropTarget) {
        QColor fill = s.primaryContainer.isValid() ? s.primaryContainer : s.primary;
        painter->fillRect(r, fill);
    } else if (option.state & QStyle::State_MouseOver) {
        QColor hover = s.onSurface;
        hover.setAlphaF(0.05f);
        painter->fillRect(r, hover);
    }

    const QRect tick = tickRect(r);
    const QPixmap box = glyph(ticked ? QStringLiteral("check_box") : QStringLiteral("check_box_outline_blank"),
                              ticked ? s.primary : s.onSurfaceVariant, 22, dpr);
    // The box spans 12 to 34 from the row's left, inside the 44 wide tick area; in a row 56 high
    // it starts 17 down.
    painter->drawPixmap(tick.left() + 12, r.top() + (r.height() - 22) / 2, box);

    const QVariant tint = index.data(FilesModel::IconColourRole);
    const QColor iconColour = tint.isValid() ? tint.value<QColor>() : s.onSurfaceVariant;
    const auto iconStyle = static_cast<IconFont::Style>(index.data(FilesModel::IconStyleRole).toInt());
    const QPixmap icon =
        glyph(index.data(FilesModel::IconRole).toString(), iconColour, kIconSize, dpr, iconStyle);
    painter->drawPixmap(r.left() + 48, r.top() + (r.height() - kIconSize) / 2, icon);

    const int textLeft = r.left() + 48 + kIconSize + 12;
    // Text starts 48 + 22 + 12 = 82 from the left and stops short of the right edge. A row too
    // narrow for that gives 0 rather than a negative width.
    const int textWidth = std::max(0, r.right() - 12 - textLeft);
    const QColor ink = ticked && s.onPrimaryContainer.isValid() ? s.onPrimaryContainer : s.onSurface;

    QFont nameFont = theme.text.bodyLarge.font();
    QFontMetrics nameMetrics(nameFont);
    QFont lineFont = theme.text.bodySmall.font();
    QFontMetrics lineMetrics(lineFont);
    // Both lines are centred as one block with a gap of 2: heights of 20 and 16 make 38, which
    // starts 9 down in a row of 56.
    const int block = nameMetrics.height() + 2 + lineMetrics.height();
    const int top = r.top() + (r.height() - block) / 2;

    painter->setFont(nameFont);
    painter->setPen(ink);
    const QString name = nameMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth);
    painter->drawText(QRect(textLeft, top, textWidth, nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);

    painter->setFont(lineFont);
    painter->setPen(s.onSurfaceVariant);
    const QString line = lineMetrics.elidedText(index.data(FilesModel::LineRole).toString(), Qt::ElideRight, textWidth);
    painter->drawText(QRect(textLeft, top + nameMetrics.height() + 2, textWidth, lineMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);

    // The keyboard's row: a ring that shows wherever the list has the focus,
    // ticked or not, so the focus is always visible.
    if (dropTarget) {
        // The pen is 2 wide and centred on its path, so an inset of 1 keeps the whole stroke
        // inside the row. This ring replaces the focus ring when a row has both.
        painter->setPen(QPen(s.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), 8, 8);
    } else if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(s.primary, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 8, 8);
    }
    painter->restore();
}

} // namespace norvo
