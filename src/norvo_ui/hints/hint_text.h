#pragma once

#include <QFont>
#include <QSizeF>
#include <QStringList>

class QPainter;
class QRectF;

namespace norvo {

/**
 * @brief The text of a bubble broken into at most three centred lines, the
 * last cut with "…": measured and drawn by the same rule so that a bubble is
 * exactly as big as what it shows.
 */
class HintText
{
public:
    static constexpr int kMaxLines = 3;
    static constexpr qreal kPadX = 12;
    static constexpr qreal kPadY = 6;

    /** Breaks `message` for a text `width` wide; an infinite width never breaks. */
    HintText(const QString& message, const QFont& font, qreal width, int maxLines = kMaxLines);

    const QStringList& lines() const { return m_lines; }
    /** The widest line and the lines' total height. */
    QSizeF textSize() const { return m_size; }

    /** The bubble around this text: padding added, no wider than `maxWidth`. */
    static QSizeF bubbleSize(const QString& message, const QFont& font, qreal maxWidth);
    /** One line of the leftover box: its text height rounded up, plus 12. */
    static qreal listLineHeight(const QFont& font);

    /** Draws the lines centred in `rect`. */
    void paint(QPainter& painter, const QRectF& rect,
               Qt::Alignment alignment = Qt::AlignHCenter) const;

private:
    QFont m_font;
    QStringList m_lines;
    QSizeF m_size;
};

} // namespace norvo
