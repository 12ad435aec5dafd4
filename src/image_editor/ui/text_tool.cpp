/*
 * Turns presses, moves and releases into selecting, dragging, turning and removing texts. A press
 * picks what is held and records the starting placement; moves derive a live placement from that
 * start, and release reports the pair once through the handlers. The tool never edits the layers
 * itself: it reads them through a handler and keeps only an index, so the owner must call select()
 * when the list changes. Hit tests and handles work in view pixels, placements in fractions of the
 * source.
 */
#include "image_editor/ui/text_tool.h"

#include <cmath>
#include <numbers>

#include <QPainter>

#include "image_editor/core/renderer.h"
#include "image_editor/ui/editor_look.h"
#include "image_editor/ui/photo_canvas.h"
#include "norvo_ui/theme/icon_font.h"

namespace image_editor {

namespace {

// A press that moves less than this, in view pixels, is a click.
constexpr double kClickSlop = 4.0;
constexpr double kMinScale = 0.1;
constexpr double kMaxScale = 20.0;

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

void drawHandle(QPainter& painter, const QPointF& at, const QString& icon)
{
    painter.setPen(QPen(look::overlayHalo(), 2));
    painter.setBrush(look::overlayInk());
    painter.drawEllipse(at, TextTool::kHandleRadius, TextTool::kHandleRadius);
    // The glyph is drawn from its top left corner, so half its size, 9 pixels, is taken off to
    // centre it on the handle.
    const int size = 18;
    const QPixmap glyph = norvo::IconFont::pixmap(icon, QColor(0x20, 0x20, 0x24), size,
                                                  painter.device()->devicePixelRatioF());
    painter.drawPixmap(at - QPointF(size / 2.0, size / 2.0), glyph);
}

} // namespace

TextTool::TextTool(Handlers handlers) : m_handlers(std::move(handlers)) {}

void TextTool::select(qsizetype index)
{
    // An index outside the list becomes -1, so callers may pass -1 to deselect. Any hold is
    // dropped, since its live placement belonged to the former selection.
    m_selected = index >= 0 && index < m_handlers.layers().size() ? index : -1;
    m_hold = Hold::none;
}

std::optional<std::pair<qsizetype, TextPlacement>> TextTool::livePlacement() const
{
    if (m_hold == Hold::none || m_selected < 0)
        return std::nullopt;
    return std::make_pair(m_selected, m_live);
}

QPolygonF TextTool::outline(const PhotoCanvas& canvas, qsizetype index) const
{
    const QList<TextLayer>& layers = m_handlers.layers();
    if (index < 0 || index >= layers.size())
        return {};
    TextLayer layer = layers[index];
    // The held text is measured at its live placement, so the frame, handles and hit area move
    // with the drag before the history knows of it.
    if (m_hold != Hold::none && index == m_selected) {
        layer.center = m_live.center;
        layer.rotation = m_live.rotation;
        layer.scale = m_live.scale;
    }
    const QPolygonF source = textOutline(layer, m_handlers.source());
    QPolygonF view;
    for (const QPointF& corner : source)
        view.append(canvas.sourceToView(corner));
    return view;
}

QPolygonF TextTool::selectedOutline(const PhotoCanvas& canvas) const
{
    return outline(canvas, m_selected);
}

QPointF TextTool::removeHandle(const PhotoCanvas& canvas) const
{
    const QPolygonF corners = selectedOutline(canvas);
    // Corners 0 and 2 lie opposite each other. Without an outline the result is the point (0, 0),
    // a real spot in the view, so press() and hover() check for a selection first.
    return corners.size() >= 4 ? corners[0] : QPointF();
}

QPointF TextTool::turnHandle(const PhotoCanvas& canvas) const
{
    const QPolygonF corners = selectedOutline(canvas);
    return corners.size() >= 4 ? corners[2] : QPointF();
}

qsizetype TextTool::layerAt(const PhotoCanvas& canvas, const QPointF& at) const
{
    // The topmost text wins: texts are painted in order.
    for (qsizetype i = m_handlers.layers().size() - 1; i >= 0; --i) {
        // Tested against the turned polygon itself, so the empty corners of its bounding box do
        // not count as a hit.
        if (outline(canvas, i).containsPoint(at, Qt::OddEvenFill))
            return i;
    }
    return -1;
}

bool TextTool::onHandle(const QPointF& handle, const QPointF& at) const
{
    // Four pixels of grace around the disc: a press up to 17 view pixels from its centre counts.
    return length(at - handle) <= kHandleRadius + 4;
}

bool TextTool::press(PhotoCanvas& canvas, const QPointF& at, Qt::KeyboardModifiers)
{
    m_moved = false;
    // Handles are tried before the texts, because they lie on the corners of the selected text and
    // may cover another one.
    if (m_selected >= 0) {
        if (onHandle(removeHandle(canvas), at)) {
            const qsizetype index = m_selected;
            // Cleared before the handler runs, so nothing it triggers sees an index to a removed
            // text.
            m_selected = -1;
            m_handlers.remove(index);
            // The press is spent; nothing is held.
            m_hold = Hold::none;
            return true;
        }
        if (onHandle(turnHandle(canvas), at)) {
            m_hold = Hold::turn;
            // Start and live begin equal, so the text does not jump when it is grabbed.
            m_start = m_live = TextPlacement::of(m_handlers.layers()[m_selected]);
            m_startSource = canvas.viewToSource(at);
            return true;
        }
    }
    const qsizetype hit = layerAt(canvas, at);
    if (hit < 0) {
        // A press on the bare picture deselects and returns false, as the tool holds nothing;
        // listeners are told only if there was a selection to lose.
        if (m_selected >= 0) {
            m_selected = -1;
            m_handlers.changed();
        }
        return false;
    }
    // Must be read before the selection is overwritten: release() uses it to tell a second click
    // from the first.
    m_wasSelected = hit == m_selected;
    m_selected = hit;
    m_hold = Hold::body;
    m_start = m_live = TextPlacement::of(m_handlers.layers()[hit]);
    m_startSource = canvas.viewToSource(at);
    m_handlers.changed();
    return true;
}

void TextTool::move(PhotoCanvas& canvas, const QPointF& at)
{
    if (m_hold == Hold::none || m_selected < 0)
        return;
    const QPointF now = canvas.viewToSource(at);
    // Both points are taken back to view pixels, so the slop feels the same at any zoom. Once
    // passed, the flag stays set, and a drag that returns to its start is not taken for a click.
    if (length(canvas.sourceToView(now) - canvas.sourceToView(m_startSource)) > kClickSlop)
        m_moved = true;
    if (!m_moved)
        return;
    const QSize source = m_handlers.source();
    const QPointF centre(m_start.center.x() * source.width(), m_start.center.y() * source.height());
    if (m_hold == Hold::body) {
        const QPointF delta = now - m_startSource;
        // Always counted from the start, not from the last move, so rounding does not pile up. A
        // drag of 200 pixels in a 4000 wide source moves the centre by 0.05.
        m_live.center =
            m_start.center + QPointF(delta.x() / source.width(), delta.y() / source.height());
    } else {
        // Measured in source pixels, so a turned or mirrored picture turns the text the way the
        // hand does.
        const QPointF from = m_startSource - centre;
        const QPointF to = now - centre;
        // At the exact centre there is no direction and the ratio could divide by zero, so such a
        // move keeps the last scale and turn.
        if (length(from) > 0 && length(to) > 0) {
            // The scale follows the distance from the centre: grabbed at 50 pixels and pulled to
            // 100, a scale of 1 becomes 2.
            m_live.scale =
                std::clamp(m_start.scale * length(to) / length(from), kMinScale, kMaxScale);
            const double turn = std::atan2(to.y(), to.x()) - std::atan2(from.y(), from.x());
            // Brought into -180 to 180 degrees: a start of 100 turned by 90 gives 190, stored as
            // -170.
            m_live.rotation =
                std::remainder(m_start.rotation + turn * 180 / std::numbers::pi, 360.0);
        }
    }
    m_handlers.changed();
}

void TextTool::release(PhotoCanvas& canvas, const QPointF& at)
{
    move(canvas, at);
    // The hold ends before any handler runs, so livePlacement() is already empty when they redraw.
    const Hold hold = std::exchange(m_hold, Hold::none);
    if (hold == Hold::none || m_selected < 0)
        return;
    if (m_moved) {
        // A text dragged back to exactly where it began makes no history step.
        if (m_live != m_start)
            m_handlers.placed(m_selected, m_start, m_live);
        return;
    }
    if (hold == Hold::body && m_wasSelected)
        m_handlers.change(m_selected);
    m_handlers.changed();
}

bool TextTool::doubleClick(PhotoCanvas& canvas, const QPointF& at)
{
    // Dropped first, so the question does not open with a text still held.
    m_hold = Hold::none;
    const qsizetype hit = layerAt(canvas, at);
    if (hit >= 0) {
        m_selected = hit;
        m_handlers.change(hit);
    } else {
        m_handlers.add();
    }
    return true;
}

Qt::CursorShape TextTool::hover(PhotoCanvas& canvas, const QPointF& at)
{
    // Same order as in press(), so the cursor promises what a press would do.
    if (m_selected >= 0 && onHandle(removeHandle(canvas), at))
        return Qt::PointingHandCursor;
    if (m_selected >= 0 && onHandle(turnHandle(canvas), at))
        return Qt::SizeFDiagCursor;
    return layerAt(canvas, at) >= 0 ? Qt::SizeAllCursor : Qt::OpenHandCursor;
}

void TextTool::paintOver(PhotoCanvas& canvas, QPainter& painter)
{
    const QPolygonF corners = selectedOutline(canvas);
    if (corners.size() < 4)
        return;
    painter.setBrush(Qt::NoBrush);
    // The wider halo goes under the dashed line, which keeps the frame visible on light and dark
    // pictures.
    painter.setPen(QPen(look::overlayHalo(), 3));
    painter.drawPolygon(corners);
    painter.setPen(QPen(look::overlayInk(), 1.5, Qt::DashLine));
    painter.drawPolygon(corners);
    drawHandle(painter, corners[0], QStringLiteral("close"));
    drawHandle(painter, corners[2], QStringLiteral("open_in_full"));
}

void TextTool::cancel(PhotoCanvas&)
{
    // Without a hold the live placement is ignored, so the text falls back to the one in the
    // layers; no step is pushed.
    m_hold = Hold::none;
    m_handlers.changed();
}

} // namespace image_editor
