#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <QCoroTask>

class QWidget;

namespace image_editor {

// The sub-editors the main view can offer, each behind one button.
enum class SubEditor { text, cropRotate, paint, tune, filter };

// The paint editor's modes. `freeStyleArrowStart` is a freehand line with an
// arrow head at its start unless a path builder replaces how it is drawn.
enum class PaintMode { freeStyle, freeStyleArrowStart, line, arrow, rect, circle, eraser, moveAndZoom };

/** @brief How one stroke is painted; a path builder may change it. */
struct PaintStyle
{
    QColor color = Qt::red;
    double width = 6;  // in picture pixels
    Qt::PenCapStyle cap = Qt::RoundCap;
    Qt::PenJoinStyle join = Qt::RoundJoin;
    bool fill = false;
};

/**
 * @brief Turns the points of one freehand stroke into the path that is
 * painted. Points are in picture pixels; a none is where the pen was lifted.
 * The editor makes one builder per stroke through a `PathBuilderFactory`.
 */
class PathBuilder
{
public:
    PathBuilder(QList<std::optional<QPointF>> points, double scale, PaintStyle& paint)
        : m_points(std::move(points)), m_scale(scale), m_paint(paint)
    {
    }
    virtual ~PathBuilder() = default;
    virtual QPainterPath build() = 0;

protected:
    const QList<std::optional<QPointF>>& points() const { return m_points; }
    double scale() const { return m_scale; }
    PaintStyle& paint() { return m_paint; }

private:
    QList<std::optional<QPointF>> m_points;
    double m_scale;
    PaintStyle& m_paint;
};

using PathBuilderFactory = std::function<std::unique_ptr<PathBuilder>(
    QList<std::optional<QPointF>> points, double scale, PaintStyle& paint)>;

/** @brief One tool of the paint editor. */
struct PaintTool
{
    PaintMode mode = PaintMode::freeStyle;
    QString label;
    // Replaces how a freehand stroke of this tool becomes a path; null keeps the editor's own.
    PathBuilderFactory pathBuilder;
};

// How a text layer's colours are used.
enum class TextBackgroundMode {
    onlyColor,           // letters in the text colour, nothing behind
    backgroundAndColor,  // letters in the text colour on a box of the background colour
    background,          // letters cut out of a box of the text colour
};

/** @brief A text laid over the picture. Its place is the editor's, its look the caller's. */
struct TextLayer
{
    QString text;
    QColor color = Qt::white;
    QColor background = Qt::transparent;
    TextBackgroundMode backgroundMode = TextBackgroundMode::onlyColor;
    Qt::Alignment align = Qt::AlignHCenter;
    // A factor of the editor's normal text size.
    double fontScale = 1;

    // Set by the editor: the centre in fractions of the picture, the turn in
    // degrees and the scale given by the pointer.
    QPointF center{0.5, 0.5};
    double rotation = 0;
    double scale = 1;
};

enum class ChromaSampling { s444, s422, s420 };

/** @brief What Done produces. */
struct OutputSettings
{
    int jpegQuality = 90;
    ChromaSampling chroma = ChromaSampling::s444;
    // Transparent parts are laid on this colour.
    QColor background = Qt::white;
    // Scaled down to fit, never up.
    QSize maxSize{2000, 2000};
};

/** @brief Everything the editor is told by whoever opens it. */
struct ImageEditorConfigs
{
    // The main view's sub-editor buttons, in this order.
    QList<SubEditor> mainEditors{SubEditor::text, SubEditor::cropRotate, SubEditor::paint,
                                 SubEditor::tune, SubEditor::filter};
    QList<PaintTool> paintTools{{PaintMode::freeStyle, QStringLiteral("Freehand"), {}},
                                {PaintMode::arrow, QStringLiteral("Arrow"), {}},
                                {PaintMode::line, QStringLiteral("Line"), {}},
                                {PaintMode::rect, QStringLiteral("Rectangle"), {}},
                                {PaintMode::circle, QStringLiteral("Circle"), {}},
                                {PaintMode::eraser, QStringLiteral("Eraser"), {}},
                                {PaintMode::moveAndZoom, QStringLiteral("Move and zoom"), {}}};
    // Index into paintTools selected when the paint editor opens.
    int initialPaintTool = 0;

    // Answer the editor's "new text" and "change this text" requests in place
    // of its own text entry. Complete with the layer to add or the changed
    // layer (an empty text removes it), or none to leave things as they were.
    // Null: the editor's own text entry.
    std::function<QCoro::Task<std::optional<TextLayer>>(QWidget* context)> createTextLayer;
    std::function<QCoro::Task<std::optional<TextLayer>>(QWidget* context, TextLayer layer)>
        editTextLayer;

    int undoLimit = 1000;
    OutputSettings output;
};

} // namespace image_editor
