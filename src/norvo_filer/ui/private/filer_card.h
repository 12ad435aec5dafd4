#pragma once

#include <optional>

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "norvo_filer/ui/private/filer_swipe.h"
#include "norvo_media/services/media_library.h"

class QAbstractButton;
class QLabel;

namespace norvo {

/**
 * @brief The filer's card: the current item's picture (or inline video)
 * with its kind and time along the bottom. It reports taps, long presses
 * and drags; while dragged it is drawn moved and turned from a snapshot on
 * a layer over the page, so following the pointer costs one picture draw
 * and no layout.
 */
class FilerCard : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMargin = 16;
    static constexpr qreal kRadius = 16;
    static constexpr qreal kBorder = 4;
    static constexpr int kHoldMs = 500;

    // `layerHost`: the widget over which the dragged card is drawn.
    FilerCard(MediaLibrary& library, QWidget* layerHost, QWidget* parent = nullptr);
    ~FilerCard() override;

    // A new video gets a new player; a photo after a photo keeps its picture
    // on screen until the new one is decoded.
    void setItem(const LibraryItem& item);
    const std::optional<LibraryItem>& item() const { return m_item; }
    // Readies the photo likely to come next, when the card shows a photo now.
    void prefetch(const LibraryItem& item);

    // Draws the card moved by `drag` and turned about its centre, with the
    // hint's border and pill; a zero drag puts it back in place.
    void setDrag(QPointF drag, std::optional<SwipeHint> hint);
    QPointF drag() const { return m_drag; }
    const std::optional<SwipeHint>& hint() const { return m_hint; }

    // The card's own area, inside the room around it.
    QRect face() const;
    // The picture or the inline video of the current item.
    QWidget* content() const { return m_content; }
    QLabel* caption() const { return m_caption; }

    // The line along the bottom of a card for the item.
    static QString captionOf(const LibraryItem& item);

Q_SIGNALS:
    void tapped();
    void held();
    // How far the pointer moved since the last report.
    void dragged(QPointF delta);
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Layer;
    class Caps;
    enum class Ended { nothing, tap, drag, hold };

    // One press, wherever it landed on the card, in the card's coordinates.
    void pointerDown(QPointF at, bool touch);
    // True once the press has become a drag of the card.
    bool pointerMoved(QPointF at);
    Ended pointerUp();
    bool buttonEvent(QAbstractButton* button, QEvent* event);
    static bool isTouch(const QMouseEvent* event);

    void placeFace();
    void holdExpired();
    // Where the card lies on the layer, and the part of the layer it covers.
    QTransform cardTransform() const;
    QRect coveredOnLayer() const;

    MediaLibrary& m_library;
    std::optional<LibraryItem> m_item;
    QWidget* m_face;
    QPointer<QWidget> m_content;
    // The inline video's seek bar, which the bottom line keeps clear of.
    QPointer<QWidget> m_seekBar;
    QLabel* m_caption;
    Caps* m_caps;
    // Lives on the page body, which deletes it if it goes first.
    QPointer<Layer> m_layer;

    QPointF m_drag;
    std::optional<SwipeHint> m_hint;
    QPixmap m_snapshot;

    bool m_pressed = false;
    bool m_dragging = false;
    bool m_heldFired = false;
    bool m_touch = false;
    // A button of the inline video the press landed on; it keeps the press
    // unless the press turns into a drag or a long press.
    QPointer<QAbstractButton> m_pressedButton;
    QPointF m_pressAt;
    QPointF m_lastAt;
    QTimer m_hold;
};

} // namespace norvo
