#pragma once

#include <optional>

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include "norvo_video_editor/services/video_edit.h"

class QPainter;

namespace norvo::video_edit {

/**
 * @brief The transparent layer of the texts over the picture: paints them
 * where they sit, lets the user tap and drag them, and draws itself again
 * at any size for the finished video.
 */
class TextsLayer : public QWidget
{
    Q_OBJECT
public:
    explicit TextsLayer(QWidget* parent = nullptr);

    void setTexts(const QList<Caption>& texts);
    const QList<Caption>& texts() const { return m_texts; }
    // While locked nothing reacts (Done is running).
    void setLocked(bool locked) { m_locked = locked; }

    // The box text `index` takes in an area of `size`.
    static QRectF boxOf(const Caption& caption, QSizeF size);
    // Every text painted over an area of `size`, as on screen.
    static void paintTexts(QPainter& painter, const QList<Caption>& texts, QSizeF size);
    // The layer at `size` times `ratio`, transparent where there is no text.
    static QImage render(const QList<Caption>& texts, QSizeF size, double ratio);

Q_SIGNALS:
    void textTapped(int index);
    // A drag moved text `index` to `at` (fractions of the area).
    void textMoved(int index, QPointF at);
    void dragEnded();
    // A tap that hit no text: it belongs to the picture below.
    void pictureTapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<int> textAt(QPointF position) const;

    QList<Caption> m_texts;
    bool m_locked = false;
    std::optional<int> m_held;
    QPointF m_pressAt;
    QPointF m_heldFrom;
    bool m_dragged = false;
};

} // namespace norvo::video_edit
