#pragma once

#include <cstddef>

#include <QList>
#include <QString>

#include "image_editor/core/edit_state.h"
#include "image_editor/core/stroke_geometry.h"

namespace image_editor {

/**
 * @brief One undoable step. It holds only its parameters (never pixels) and
 * can apply itself to a state and revert it again; `revert` expects the state
 * `apply` left, as the history guarantees.
 */
class Operation
{
public:
    virtual ~Operation() = default;
    virtual void apply(EditState& state) const = 0;
    virtual void revert(EditState& state) const = 0;
    // What the step holds in memory, for the history's own account.
    virtual std::size_t byteSize() const = 0;
};

/** @brief Lays one new item (a stroke, a text) over those before it. */
template <typename Item, QList<Item> EditState::*list> class AddOnTop final : public Operation
{
public:
    explicit AddOnTop(Item item) : m_item(std::move(item)) {}
    void apply(EditState& state) const override { (state.*list).append(m_item); }
    void revert(EditState& state) const override { (state.*list).removeLast(); }
    std::size_t byteSize() const override { return sizeof(*this) + heldBytes(m_item); }

private:
    Item m_item;
};

// Paints one stroke over the others.
using AddStroke = AddOnTop<Stroke, &EditState::strokes>;
// Lays a new text over the picture.
using AddText = AddOnTop<TextLayer, &EditState::texts>;

/**
 * @brief One eraser pass (press to release): each stroke it touched is
 * replaced, in its place, by what remains of it (see `eraseStrokes`).
 */
class EraseStrokes final : public Operation
{
public:
    explicit EraseStrokes(StrokeErase erase) : m_erase(std::move(erase)) {}
    void apply(EditState& state) const override;
    void revert(EditState& state) const override;
    std::size_t byteSize() const override;
    bool isEmpty() const { return m_erase.isEmpty(); }

private:
    StrokeErase m_erase;
};

/** @brief Where a text sits: centre, turn and scale, as the pointer left them. */
struct TextPlacement
{
    QPointF center{0.5, 0.5};
    double rotation = 0;
    double scale = 1;

    static TextPlacement of(const TextLayer& layer)
    {
        return {layer.center, layer.rotation, layer.scale};
    }
    bool operator==(const TextPlacement&) const = default;
};

// Writes one part of a text: its words and look (its place stays, whatever
// place `look` has), or its place.
void setTextPart(TextLayer& layer, const TextLayer& look);
void setTextPart(TextLayer& layer, const TextPlacement& place);
inline std::size_t heldBytes(const TextPlacement&)
{
    return sizeof(TextPlacement);
}

/** @brief Changes one part of one text, keeping the part before for the undo. */
template <typename Part> class ChangeTextPart final : public Operation
{
public:
    ChangeTextPart(qsizetype index, Part before, Part after)
        : m_index(index), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void apply(EditState& state) const override { setTextPart(state.texts[m_index], m_after); }
    void revert(EditState& state) const override { setTextPart(state.texts[m_index], m_before); }
    std::size_t byteSize() const override
    {
        return sizeof(*this) + heldBytes(m_before) + heldBytes(m_after);
    }

private:
    qsizetype m_index;
    Part m_before;
    Part m_after;
};

// Replaces a text's words or look; its place stays.
using ChangeText = ChangeTextPart<TextLayer>;
// Moves, scales or turns one text.
using PlaceText = ChangeTextPart<TextPlacement>;

/** @brief Takes one text away. */
class RemoveText final : public Operation
{
public:
    RemoveText(qsizetype index, TextLayer layer);
    void apply(EditState& state) const override;
    void revert(EditState& state) const override;
    std::size_t byteSize() const override;

private:
    qsizetype m_index;
    TextLayer m_layer;
};

/**
 * @brief Sets one whole part of the state that has no parts of its own to
 * undo separately, keeping the value before for the undo.
 */
template <typename Value, Value EditState::*field> class SetStateValue final : public Operation
{
public:
    SetStateValue(Value before, Value after)
        : m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void apply(EditState& state) const override { state.*field = m_after; }
    void revert(EditState& state) const override { state.*field = m_before; }
    std::size_t byteSize() const override
    {
        return sizeof(*this) + extraBytes(m_before) + extraBytes(m_after);
    }

private:
    static std::size_t extraBytes(const QString& text)
    {
        return std::size_t(text.size()) * sizeof(QChar);
    }
    template <typename Plain> static std::size_t extraBytes(const Plain&) { return 0; }

    Value m_before;
    Value m_after;
};

// Crop, turns and flip together, as the crop editor leaves them.
using SetGeometry = SetStateValue<PictureGeometry, &EditState::geometry>;
// The tune sliders' values.
using SetTune = SetStateValue<TuneValues, &EditState::tune>;
// The chosen look, by name (empty: none).
using SetFilter = SetStateValue<QString, &EditState::filter>;

} // namespace image_editor
