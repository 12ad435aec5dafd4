#pragma once

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "norvo_ui/theme/icon_font.h"

namespace norvo {

/** @brief Paints a Files row from the model's data alone: tick box, icon, name and row text. */
class FileRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 56;
    static constexpr int kTickWidth = 44; // the tick box's touch area at the row's start
    static constexpr int kIconSize = 22;

    explicit FileRowDelegate(QObject* parent = nullptr);

    // Every row has the same size: the rows' laid-out width and the fixed height.
    void setRowWidth(int width) { m_rowWidth = width; }
    // The folder row a drag hovers, drawn as taking it; -1 for none.
    void setDropRow(int row) { m_dropRow = row; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // Where the tick box is inside a row's rectangle.
    static QRect tickRect(const QRect& row);

private:
    QPixmap glyph(const QString& symbol, const QColor& colour, int size, qreal dpr,
                  IconFont::Style style = IconFont::Style::outlined) const;

    int m_rowWidth = 0;
    int m_dropRow = -1;
    // Glyphs are drawn once per symbol, colour and scale: painting text
    // ligatures for every row of a fast scroll costs more than a blit.
    mutable QHash<QString, QPixmap> m_glyphs;
};

} // namespace norvo
