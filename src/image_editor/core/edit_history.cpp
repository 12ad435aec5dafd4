#include "image_editor/core/edit_history.h"

#include <algorithm>

namespace image_editor {

EditHistory::EditHistory(int limit, QObject* parent) : QObject(parent), m_limit(std::max(1, limit))
{
}

EditHistory::~EditHistory() = default;

void EditHistory::push(std::unique_ptr<Operation> operation)
{
    m_steps.erase(m_steps.begin() + std::ptrdiff_t(m_done), m_steps.end());
    operation->apply(m_state);
    m_steps.push_back(std::move(operation));
    // The forgotten step's effect is already in the state; only its undo goes.
    if (m_steps.size() > std::size_t(m_limit))
        m_steps.pop_front();
    m_done = m_steps.size();
    Q_EMIT changed();
}

void EditHistory::undo()
{
    if (!canUndo())
        return;
    --m_done;
    m_steps[m_done]->revert(m_state);
    Q_EMIT changed();
}

void EditHistory::redo()
{
    if (!canRedo())
        return;
    m_steps[m_done]->apply(m_state);
    ++m_done;
    Q_EMIT changed();
}

std::size_t EditHistory::byteSize() const
{
    std::size_t bytes = sizeof(*this);
    for (const auto& step : m_steps)
        bytes += sizeof(step) + step->byteSize();
    for (const Stroke& stroke : m_state.strokes)
        bytes += heldBytes(stroke);
    for (const TextLayer& layer : m_state.texts)
        bytes += heldBytes(layer);
    return bytes;
}

} // namespace image_editor
