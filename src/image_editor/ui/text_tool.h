#pragma once

#include <functional>
#include <optional>

#include <QPointF>
#include <QPolygonF>

#include "image_editor/core/operations.h"
#include "image_editor/ui/canvas_tool.h"

namespace image_editor {

/**
 * @brief The pointer over the texts: a press selects the text under it and
 * drags it; the selected text's corner handles remove it (top left) and
 * scale and turn it about its centre (bottom right). A click on the text that
 * was already selected, or a double click, asks to change it; a double click
 * on the bare picture asks for a new one.
 */
class TextTool : public CanvasTool
{
public:
    struct Handlers
    {
        // The current layers (source pixels measure them through `source`).
        std::function<const QList<TextLayer>&()> layers;
        std::function<QSize()> source;
        std::function<void(qsizetype index, TextPlacement before, TextPlacement after)> placed;
        std::function<void(qsizetype index)> remove;
        std::function<void(qsizetype index)> change;
        std::function<void()> add;
        std::function<void()> changed;
    };

    // Handles are discs this many view pixels across.
    static constexpr double kHandleRadius = 13.0;

    explicit TextTool(Handlers handlers);

    qsizetype selected() const { return m_selected; }
    void select(qsizetype index);
    /** The placement being dragged, for the live picture; none when nothing is held. */
    std::optional<std::pair<qsizetype, TextPlacement>> livePlacement() const;

    /** The selected text's corners in view pixels; empty when none. */
    QPolygonF selectedOutline(const PhotoCanvas& canvas) const;
    /** Where the handles are, in view pixels. */
    QPointF removeHandle(const PhotoCanvas& canvas) const;
    QPointF turnHandle(const PhotoCanvas& canvas) const;

    bool press(PhotoCanvas& canvas, const QPointF& at, Qt::KeyboardModifiers modifiers) override;
    void move(PhotoCanvas& canvas, const QPointF& at) override;
    void release(PhotoCanvas& canvas, const QPointF& at) override;
    bool doubleClick(PhotoCanvas& canvas, const QPointF& at) override;
    Qt::CursorShape hover(PhotoCanvas& canvas, const QPointF& at) override;
    void paintOver(PhotoCanvas& canvas, QPainter& painter) override;
    void cancel(PhotoCanvas& canvas) override;

private:
    enum class Hold { none, body, turn };

    qsizetype layerAt(const PhotoCanvas& canvas, const QPointF& at) const;
    QPolygonF outline(const PhotoCanvas& canvas, qsizetype index) const;
    bool onHandle(const QPointF& handle, const QPointF& at) const;

    Handlers m_handlers;
    qsizetype m_selected = -1;
    Hold m_hold = Hold::none;
    bool m_wasSelected = false;
    bool m_moved = false;
    QPointF m_startSource;
    TextPlacement m_start;
    TextPlacement m_live;
};

} // namespace image_editor
