/*
 * Builds a panel of tools, colours and widths, passes the choices to one brush and turns what the
 * brush reports into steps of the document's history. A finished stroke arrives at addStroke, a
 * finished eraser track at erase, and the third callback redraws the session. Until then, shown()
 * overlays the unfinished stroke or cut on a copy of the state, so the document changes only when
 * a step is pushed.
 */
#include "image_editor/ui/paint_editor.h"

#include <algorithm>

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "image_editor/core/edit_document.h"
#include "image_editor/core/operations.h"
#include "image_editor/core/stroke_geometry.h"
#include "image_editor/ui/editor_button.h"
#include "image_editor/ui/photo_canvas.h"
#include "image_editor/ui/swatch_button.h"

namespace image_editor {

namespace {

// There is no default case, so a compiler can warn when a new mode lacks an icon; the return after
// the switch covers values outside the enumerators.
QString iconFor(const PaintTool& tool)
{
    switch (tool.mode) {
    case PaintMode::freeStyle:
        return QStringLiteral("draw");
    case PaintMode::freeStyleArrowStart:
        // A freehand pen of the caller's own making (a marker) gets a marker;
        // the plain one draws an arrow from its start.
        return tool.pathBuilder ? QStringLiteral("ink_highlighter") : QStringLiteral("gesture");
    case PaintMode::line:
        return QStringLiteral("diagonal_line");
    case PaintMode::arrow:
        return QStringLiteral("north_east");
    case PaintMode::rect:
        return QStringLiteral("check_box_outline_blank");
    case PaintMode::circle:
        return QStringLiteral("radio_button_unchecked");
    case PaintMode::eraser:
        return QStringLiteral("ink_eraser");
    case PaintMode::moveAndZoom:
        return QStringLiteral("pan_tool");
    }
    return QStringLiteral("draw");
}

// Order and length must match palette(): the constructor reads name i for colour i, so a colour
// added there needs a name here.
const char* const kColourNames[] = {"Red",  "Orange", "Yellow", "Green", "Teal",
                                    "Blue", "Purple", "Pink",   "White", "Black"};

} // namespace

QList<QColor> PaintEditor::palette()
{
    return {QColor(0xF4, 0x43, 0x36), QColor(0xFF, 0x98, 0x00), QColor(0xFF, 0xEB, 0x3B),
            QColor(0x4C, 0xAF, 0x50), QColor(0x00, 0xBC, 0xD4), QColor(0x21, 0x96, 0xF3),
            QColor(0x9C, 0x27, 0xB0), QColor(0xE9, 0x1E, 0x63), QColor(Qt::white),
            QColor(Qt::black)};
}

PaintEditor::PaintEditor(EditorSession& session)
    : SubEditorScreen(session),
      m_brush({[this](Stroke stroke) { addStroke(std::move(stroke)); },
               [this](const QList<QPointF>& track, double radius) { erase(track, radius); },
               [this] { m_session.refresh(); }})
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("paintPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 4, 16, 8);
    column->setSpacing(4);

    auto* tools = new QHBoxLayout;
    tools->setSpacing(4);
    tools->addStretch(1);
    // A button group is exclusive by default, so selectTool() only has to check the new button and
    // the group unchecks the previous one.
    auto* toolGroup = new QButtonGroup(panel);
    const QList<PaintTool>& configured = session.configs.paintTools;
    for (int i = 0; i < configured.size(); ++i) {
        auto* button =
            new EditorButton(EditorButton::Form::tool, iconFor(configured[i]), configured[i].label);
        button->setCheckable(true);
        toolGroup->addButton(button);
        tools->addWidget(button);
        m_toolButtons.append(button);
        // The index is captured by value and is the same in the configured tools and in
        // m_toolButtons, so both lists must keep one order.
        connect(button, &QAbstractButton::clicked, this, [this, i] { selectTool(i); });
    }
    tools->addStretch(1);
    column->addLayout(tools);

    auto* choices = new QHBoxLayout;
    choices->setSpacing(2);
    choices->addStretch(1);
    const QList<QColor> colours = palette();
    for (int i = 0; i < colours.size(); ++i) {
        auto* swatch = new SwatchButton(colours[i], 22, QString::fromLatin1(kColourNames[i]));
        choices->addWidget(swatch);
        m_swatches.append(swatch);
        connect(swatch, &QAbstractButton::clicked, this, [this, c = colours[i]] { setColour(c); });
    }
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedWidth(17);
    choices->addWidget(divider);
    const char* const widthNames[] = {"Thin", "Medium", "Thick"};
    // These are the sizes handed to the buttons; the widths the brush draws with come from kWidths
    // at the same index.
    const double dots[] = {6, 11, 18};
    for (int i = 0; i < 3; ++i) {
        auto* width =
            new SwatchButton(colours.first(), dots[i], QString::fromLatin1(widthNames[i]));
        // The widths are a choice of their own, apart from the colours.
        width->setAutoExclusive(false);
        choices->addWidget(width);
        m_widths.append(width);
        // With auto-exclusion off, clicking the checked width would turn it off. Setting each
        // button from its index leaves just the clicked one checked, even on a repeated click.
        connect(width, &QAbstractButton::clicked, this, [this, i] {
            m_brush.setViewWidth(kWidths[i]);
            for (int j = 0; j < m_widths.size(); ++j)
                m_widths[j]->setChecked(j == i);
        });
    }
    choices->addStretch(1);
    column->addLayout(choices);
    setControls(panel);

    // setChecked() does not emit clicked(), so the brush has to be given the starting width
    // separately.
    m_widths[1]->setChecked(true);
    m_brush.setViewWidth(kWidths[1]);
    setColour(colours.first());
    // The clamp needs at least one tool, since an empty list would put its upper bound at -1,
    // below the lower. With four tools, a configured start of 7 selects index 3 and -2 selects 0.
    if (!configured.isEmpty())
        selectTool(std::clamp(session.configs.initialPaintTool, 0, int(configured.size()) - 1));
}

void PaintEditor::selectTool(int index)
{
    const QList<PaintTool>& configured = m_session.configs.paintTools;
    // An index out of range leaves the current tool, the brush and the buttons as they were.
    if (index < 0 || index >= configured.size())
        return;
    m_current = index;
    m_brush.setTool(configured[index]);
    m_toolButtons[index]->setChecked(true);
    // Drops the cursor set for the previous tool; the canvas asks the brush for a new one at the
    // next hover.
    m_session.canvas.unsetCursor();
}

void PaintEditor::setColour(const QColor& colour)
{
    m_brush.setColour(colour);
    for (SwatchButton* swatch : m_swatches)
        swatch->setChecked(swatch->colour() == colour);
    // The width buttons take on the chosen colour too, so they show the stroke colour as well as
    // its size.
    for (SwatchButton* width : m_widths)
        width->setColour(colour);
}

// A live stroke takes precedence over an eraser track. Both branches change a copy, and with
// neither in progress the state is returned as it came.
EditState PaintEditor::shown(const EditState& state) const
{
    if (const std::optional<Stroke> live = m_brush.liveStroke()) {
        EditState shown = state;
        shown.strokes.append(*live);
        return shown;
    }
    if (m_brush.eraserTrack().isEmpty())
        return state;
    // The eraser's effect shows as it moves, cut exactly as the step will cut it.
    const StrokeErase cut =
        eraseStrokes(state.strokes, m_brush.eraserTrack(), m_brush.eraserRadius());
    if (cut.isEmpty())
        return state;
    EditState shown = state;
    shown.strokes = cut.appliedTo(state.strokes);
    return shown;
}

void PaintEditor::addStroke(Stroke stroke)
{
    // The history takes ownership of the step, and the stroke is moved into it rather than copied.
    m_session.document.history().push(std::make_unique<AddStroke>(std::move(stroke)));
}

void PaintEditor::erase(const QList<QPointF>& track, double radius)
{
    // The cut is worked out afresh from the document's own state, not from the copy made for
    // shown(), so the step refers to the strokes it will be applied to.
    StrokeErase cut = eraseStrokes(m_session.document.state().strokes, track, radius);
    if (cut.isEmpty()) {
        // A pass that touched no stroke leaves no step in the history, so the redraw is requested
        // here directly.
        m_session.refresh();
        return;
    }
    m_session.document.history().push(std::make_unique<EraseStrokes>(std::move(cut)));
}

} // namespace image_editor
