#pragma once

#include <QPointF>
#include <Qt>

class QKeyEvent;
class QPainter;

namespace image_editor {

class PhotoCanvas;

/**
 * @brief What a sub-editor does with the pointer on the canvas. Points are in
 * the canvas's view pixels; the canvas converts through its transform. A
 * press the tool does not take pans the picture instead.
 */
class CanvasTool
{
public:
    virtual ~CanvasTool() = default;

    // True when the tool takes this press (and the moves and release after it).
    virtual bool press(PhotoCanvas& canvas, const QPointF& at, Qt::KeyboardModifiers modifiers) = 0;
    virtual void move(PhotoCanvas& canvas, const QPointF& at) = 0;
    virtual void release(PhotoCanvas& canvas, const QPointF& at) = 0;
    // A double click the tool may act on (open a text); false lets it pass.
    virtual bool doubleClick(PhotoCanvas&, const QPointF&) { return false; }
    // The pointer moved with no button held: the cursor over a grip, say.
    virtual Qt::CursorShape hover(PhotoCanvas&, const QPointF&) { return Qt::ArrowCursor; }
    // Drawn over the picture in view pixels: a live stroke, grips, handles.
    virtual void paintOver(PhotoCanvas&, QPainter&) {}
    // The press was taken away (a pinch began, the tool changed): drop what it began.
    virtual void cancel(PhotoCanvas&) {}
};

} // namespace image_editor
