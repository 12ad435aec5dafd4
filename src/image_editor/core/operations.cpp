/*
 * Carries out the eraser, text-change and text-removal steps on an `EditState` and undoes them
 * from what each step stored. Undo works by index, so steps must be reverted in the reverse order
 * of applying.
 */
#include "image_editor/core/operations.h"

namespace image_editor {

void EraseStrokes::apply(EditState& state) const
{
    state.strokes = m_erase.appliedTo(std::move(state.strokes));
}

void EraseStrokes::revert(EditState& state) const
{
    // Ascending: the erased strokes before this one are whole again, so its
    // pieces start at its own index.
    for (const ErasedStroke& e : m_erase.erased) {
        // With B of A, B, C cut in two, the list is A, b1, b2, C: two items go at index 1 and B
        // returns there.
        state.strokes.remove(e.index, e.pieces.size());
        state.strokes.insert(e.index, e.original);
    }
}

std::size_t EraseStrokes::byteSize() const
{
    std::size_t bytes = sizeof(*this);
    for (const ErasedStroke& e : m_erase.erased) {
        bytes += sizeof(ErasedStroke) + heldBytes(e.original);
        for (const Stroke& piece : e.pieces)
            bytes += heldBytes(piece);
    }
    return bytes;
}

void setTextPart(TextLayer& layer, const TextLayer& look)
{
    // Saved first, because the assignment below overwrites centre, rotation and scale too.
    const TextPlacement place = TextPlacement::of(layer);
    layer = look;
    setTextPart(layer, place);
}

void setTextPart(TextLayer& layer, const TextPlacement& place)
{
    layer.center = place.center;
    layer.rotation = place.rotation;
    layer.scale = place.scale;
}

RemoveText::RemoveText(qsizetype index, TextLayer layer) : m_index(index), m_layer(std::move(layer))
{
}

void RemoveText::apply(EditState& state) const
{
    state.texts.removeAt(m_index);
}

void RemoveText::revert(EditState& state) const
{
    state.texts.insert(m_index, m_layer);
}

std::size_t RemoveText::byteSize() const
{
    return sizeof(*this) + heldBytes(m_layer);
}

} // namespace image_editor
