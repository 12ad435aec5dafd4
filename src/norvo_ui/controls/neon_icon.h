#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace norvo {

/** @brief A symbol painted through the brand gradient, keeping only the symbol's shape. */
class NeonIcon : public QWidget
{
    Q_OBJECT
public:
    /** `icon` is a symbol name ("folder", "sort"); `size` its side in logical pixels. */
    explicit NeonIcon(const QString& icon, int size = 24, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    int iconSize() const { return m_size; }
    void setIconSize(int size);

    QSize sizeHint() const override;

    /**
     * The symbol drawn white, then coloured with the gradient (top-left to bottom-right
     * of the symbol's square) where it has ink: transparent everywhere else.
     */
    static QImage image(const QString& icon, int size, qreal devicePixelRatio);
    /** Draws image() into `square` at the painter's device pixel ratio, so it stays sharp. */
    static void paint(QPainter& painter, const QRectF& square, const QString& icon);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    int m_size;
};

} // namespace norvo
