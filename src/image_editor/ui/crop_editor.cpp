/*
 * Keeps the crop box on screen and the picture's geometry in the document in step. The document
 * holds the crop as fractions of the turned picture, while the tool works in pixels: sync converts
 * one way and commit the other. Drags, shapes, turns, the mirror and the reset all end in
 * setGeometry when they change the geometry, and it records one history step. The chosen shape
 * lives only in this editor, so it is updated before the geometry that depends on it.
 */
#include "image_editor/ui/crop_editor.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "image_editor/core/edit_document.h"
#include "image_editor/core/operations.h"
#include "image_editor/ui/editor_button.h"

namespace image_editor {

namespace {

// A turn swaps a fixed shape's sides, so the box keeps the shape the user sees.
CropAspect turned(CropAspect aspect)
{
    switch (aspect) {
    case CropAspect::r4x3:
        return CropAspect::r3x4;
    case CropAspect::r3x4:
        return CropAspect::r4x3;
    case CropAspect::r16x9:
        return CropAspect::r9x16;
    case CropAspect::r9x16:
        return CropAspect::r16x9;
    // Free and square look the same after a turn. Original needs no swap either, since its ratio
    // is worked out from the turned size.
    default:
        return aspect;
    }
}

} // namespace

CropEditor::CropEditor(EditorSession& session)
    : SubEditorScreen(session), m_tool([this](const QRectF& box) { commit(box); })
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("cropPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(8);

    auto* shapes = new QHBoxLayout;
    shapes->setSpacing(8);
    shapes->addStretch(1);
    // A button group is exclusive by default, so checking one chip clears the one before it.
    auto* group = new QButtonGroup(panel);
    for (CropAspect aspect : crop_box::aspects()) {
        auto* chip = new EditorButton(EditorButton::Form::chip, {}, crop_box::label(aspect));
        chip->setCheckable(true);
        chip->setChecked(aspect == m_aspect);
        group->addButton(chip);
        shapes->addWidget(chip);
        // Added in the order of aspects(), which sync uses to find the shape for each chip.
        m_aspectButtons.append(chip);
        connect(chip, &QAbstractButton::clicked, this, [this, aspect] { choose(aspect); });
    }
    shapes->addStretch(1);
    // The chips were created without a parent; joining the row to the panel's layout makes the
    // panel their parent.
    column->addLayout(shapes);

    auto* turns = new QHBoxLayout;
    turns->setSpacing(4);
    turns->addStretch(1);
    struct Action
    {
        const char* icon;
        const char* label;
        PictureGeometry (PictureGeometry::*change)() const;
    };
    const Action actions[] = {
        {"rotate_left", "Rotate left", &PictureGeometry::turnedLeft},
        {"rotate_right", "Rotate right", &PictureGeometry::turnedRight},
        {"flip", "Flip horizontally", &PictureGeometry::flippedHorizontally},
    };
    for (const Action& action : actions) {
        auto* button = new EditorButton(EditorButton::Form::tool, QString::fromLatin1(action.icon),
                                        QString::fromLatin1(action.label));
        turns->addWidget(button);
        // The member pointer is copied because the array of actions is gone once the constructor
        // returns, long before a click.
        const auto change = action.change;
        const bool turn = change != &PictureGeometry::flippedHorizontally;
        connect(button, &QAbstractButton::clicked, this, [this, change, turn] {
            // The shape is swapped before the geometry changes, so a sync that follows reads a
            // ratio that suits the turned box.
            if (turn)
                m_aspect = turned(m_aspect);
            setGeometry((m_session.document.state().geometry.*change)());
        });
    }
    auto* reset = new EditorButton(EditorButton::Form::tool, QStringLiteral("restart_alt"),
                                   QStringLiteral("Reset"));
    turns->addWidget(reset);
    connect(reset, &QAbstractButton::clicked, this, [this] {
        // Clearing the shape first keeps an old ratio from being applied to the full picture that
        // the reset brings back.
        m_aspect = CropAspect::free;
        setGeometry(PictureGeometry{});
    });
    turns->addStretch(1);
    column->addLayout(turns);
    setControls(panel);
    // Gives the tool its bounds, box and ratio from the document before the first drag.
    sync();
}

QSizeF CropEditor::turnedSize() const
{
    return m_session.document.state().geometry.turnedSize(m_session.document.sourceSize());
}

EditState CropEditor::shown(const EditState& state) const
{
    EditState shown = state;
    // Only the copy is opened to the full picture, so the parts outside the box stay visible while
    // the document keeps its real crop.
    shown.geometry.crop = QRectF(0, 0, 1, 1);
    return shown;
}

void CropEditor::sync()
{
    const QSizeF whole = turnedSize();
    const QRectF crop = m_session.document.state().geometry.crop;
    m_tool.setBounds(QRectF(QPointF(0, 0), whole));
    // A crop starting at 0.25 with a width of 0.5 on a picture 4000 wide becomes a box from 1000
    // to 3000.
    m_tool.setBox(QRectF(crop.x() * whole.width(), crop.y() * whole.height(),
                         crop.width() * whole.width(), crop.height() * whole.height()));
    m_tool.setRatio(crop_box::ratio(m_aspect, whole));
    // The chip that is checked cannot be cleared directly in an exclusive group; checking the
    // right one does that. Setting the state from code does not emit clicked, so choose is not
    // called again.
    for (int i = 0; i < m_aspectButtons.size(); ++i)
        m_aspectButtons[i]->setChecked(crop_box::aspects()[i] == m_aspect);
}

void CropEditor::choose(CropAspect aspect)
{
    m_aspect = aspect;
    const QSizeF whole = turnedSize();
    const std::optional<double> ratio = crop_box::ratio(aspect, whole);
    m_tool.setRatio(ratio);
    // Going to free only lifts the limit on the next drag. The box stays where it is and no
    // history step is made.
    if (!ratio) {
        sync();
        return;
    }
    commit(crop_box::fitRatio(m_tool.box(), *ratio, QRectF(QPointF(0, 0), whole)));
}

void CropEditor::commit(const QRectF& box)
{
    const QSizeF whole = turnedSize();
    PictureGeometry after = m_session.document.state().geometry;
    // The reverse of the conversion in sync. The intersection trims any sliver that rounding
    // leaves outside the range from 0 to 1.
    after.crop = QRectF(box.x() / whole.width(), box.y() / whole.height(),
                        box.width() / whole.width(), box.height() / whole.height())
                     .intersected(QRectF(0, 0, 1, 1));
    setGeometry(after);
}

void CropEditor::setGeometry(const PictureGeometry& after)
{
    const PictureGeometry before = m_session.document.state().geometry;
    // Nothing is pushed when the geometry is equal, so undo has no empty steps. The sync is still
    // needed, as the tool's box, ratio or chips may have moved away from the document.
    if (before == after) {
        sync();
        m_session.refresh();
        return;
    }
    // The step carries both geometries, the one to return to and the one to apply.
    m_session.document.history().push(std::make_unique<SetGeometry>(before, after));
}

} // namespace image_editor
