#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>

namespace norvo {

/** @brief The box near the bottom listing, by number, the hints that found no place for a bubble.
 */
class HintsLeftoverBox : public QWidget
{
    Q_OBJECT
public:
    HintsLeftoverBox(const QStringList& lines, const QFont& font, qreal lineHeight,
                     QWidget* parent = nullptr);

    QStringList lines() const { return m_lines; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
    QFont m_font;
    qreal m_lineHeight;
};

} // namespace norvo
