/*
 * Builds the two editor set-ups the app hands out and sends the editor's text requests to the text
 * entry sheet. The camera set-up starts as a copy of the base one and replaces its list of main
 * editors, so other changes in makeBase() reach both. When a text is edited, its layer becomes a
 * sheet choice through choiceOf() and comes back through layerOf(); the two must agree, or a text
 * would change its look on being reopened.
 */
#include "norvo_photo_editor/ui/photo_editor_configs.h"

#include <memory>

#include "norvo_media/services/text_choice.h"
#include "norvo_media/ui/text_entry_sheet.h"
#include "norvo_photo_editor/ui/highlighter_path_builder.h"

namespace norvo {

using image_editor::ImageEditorConfigs;
using image_editor::PaintMode;
using image_editor::PaintStyle;
using image_editor::PaintTool;
using image_editor::PathBuilder;
using image_editor::SubEditor;
using image_editor::TextBackgroundMode;
using image_editor::TextLayer;

namespace {

constexpr int kUndoSteps = 1000;

// The look a layer was given, in the sheet's terms.
TextChoice choiceOf(const TextLayer& layer)
{
    // A fully transparent background counts as no box, even in the boxed mode; otherwise the sheet
    // would start from an invisible colour.
    const bool boxed = layer.backgroundMode == TextBackgroundMode::backgroundAndColor
                       && layer.background.alpha() > 0;
    // The choice holds one colour: the box's when boxed, else that of the letters. A boxed layer's
    // own letter colour is dropped here, and layerOf() takes it from ink() again.
    return TextChoice{layer.text, boxed ? layer.background : layer.color, boxed, layer.fontScale};
}

TextLayer layerOf(const TextChoice& choice)
{
    TextLayer layer;
    // Empty after the sheet's Remove: the editor takes that as removal.
    layer.text = choice.text;
    layer.align = Qt::AlignHCenter;
    layer.color = choice.ink();
    layer.background = choice.boxed ? choice.color : QColor(Qt::transparent);
    layer.backgroundMode = choice.boxed ? TextBackgroundMode::backgroundAndColor
                                        : TextBackgroundMode::onlyColor;
    layer.fontScale = choice.size;
    return layer;
}

// Every text of the editor goes through the text entry sheet, so a text
// looks the same whether it is laid over a video or a photo.
QCoro::Task<std::optional<TextLayer>> askText(QWidget* context, std::optional<TextLayer> layer)
{
    std::optional<TextChoice> start;
    if (layer)
        start = choiceOf(*layer);
    QCoro::Task<std::optional<TextChoice>> asking = askForText(context, start);
    const std::optional<TextChoice> choice = co_await std::move(asking);
    // No choice gives no layer at all, which differs from a choice with empty text: that one goes
    // on to layerOf() and means removal.
    if (!choice)
        co_return std::nullopt;
    co_return layerOf(*choice);
}

ImageEditorConfigs makeBase()
{
    ImageEditorConfigs configs;
    configs.mainEditors = {SubEditor::text, SubEditor::cropRotate, SubEditor::paint};
    configs.paintTools = {
        PaintTool{PaintMode::freeStyle, QStringLiteral("Pen"), {}},
        PaintTool{PaintMode::freeStyleArrowStart, QStringLiteral("Highlighter"),
                  [](QList<std::optional<QPointF>> points, double scale,
                     PaintStyle& paint) -> std::unique_ptr<PathBuilder> {
                      // In spite of the mode's name this builder adds no arrow head; its build()
                      // draws plain segments and sets the opacity and flat ends itself.
                      return std::make_unique<HighlighterPathBuilder>(std::move(points), scale,
                                                                      paint);
                  }},
        // Removes the parts of strokes it passes over, not whole strokes.
        PaintTool{PaintMode::eraser, QStringLiteral("Eraser"), {}},
        PaintTool{PaintMode::moveAndZoom, QStringLiteral("Move and zoom"), {}},
    };
    // An index into paintTools, so 0 is the Pen; putting another tool first would change what the
    // user starts with.
    configs.initialPaintTool = 0;
    configs.createTextLayer = [](QWidget* context) { return askText(context, std::nullopt); };
    configs.editTextLayer = [](QWidget* context, TextLayer layer) {
        return askText(context, std::move(layer));
    };
    configs.undoLimit = kUndoSteps;
    configs.output.jpegQuality = 90;
    configs.output.chroma = image_editor::ChromaSampling::s444;
    configs.output.background = Qt::white;
    configs.output.maxSize = QSize(2000, 2000);
    return configs;
}

} // namespace

const ImageEditorConfigs& photoEditorConfigs()
{
    static const ImageEditorConfigs base = makeBase();
    return base;
}

const ImageEditorConfigs& cameraPhotoEditorConfigs()
{
    static const ImageEditorConfigs camera = [] {
        ImageEditorConfigs configs = photoEditorConfigs();
        // This replaces the whole list rather than adding to it, so an editor added in makeBase()
        // has to be added here too.
        configs.mainEditors = {SubEditor::text, SubEditor::cropRotate, SubEditor::paint,
                               SubEditor::tune, SubEditor::filter};
        return configs;
    }();
    return camera;
}

} // namespace norvo
