#pragma once

#include <QStyledItemDelegate>

namespace norvo {

struct ColorScheme;

/**
 * @brief Paints a tile of the grid from what the model already holds: the
 * thumbnail or a plain fill while it waits (the broken-picture icon when
 * there is none), the video badge and the selection mark. It never loads.
 */
class FilerGridDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int tile() const { return m_tile; }
    void setTile(int tile) { m_tile = tile; }
    // A cell is the tile with the gap before it on the left and above; the
    // outer space after the last column and row is the view's.
    int cell() const;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    static void paintMark(QPainter* painter, const QRect& tile, bool selected,
                          const ColorScheme& scheme, qreal ratio);

    int m_tile = 176;
};

} // namespace norvo
