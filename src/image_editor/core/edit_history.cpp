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
    m_serials.erase(m_serials.begin() + std::ptrdiff_t(m_done), m_serials.end());
    operation->apply(m_state);
    m_steps.push_back(std::move(operation));
    m_serials.push_back(++m_lastSerial);
    // The forgotten step's effect is already in the state; only its undo goes.
    if (m_steps.size() > std::size_t(m_limit)) {
        m_steps.pop_front();
        m_serials.pop_front();
    }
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

quint64 EditHistory::mark() const
{
    if (m_done > 0)
        return m_serials[m_done - 1];
    // Nothing applied that is still kept: the point just before the oldest kept step.
    return m_serials.empty() ? m_lastSerial : m_serials.front() - 1;
}

void EditHistory::rollBackTo(quint64 mark)
{
    bool rolled = false;
    while (m_done > 0 && m_serials[m_done - 1] > mark) {
        --m_done;
        m_steps[m_done]->revert(m_state);
        rolled = true;
    }
    // Kept steps are in the order they were made: the later ones end the list.
    const auto later = std::find_if(m_serials.begin() + std::ptrdiff_t(m_done), m_serials.end(),
                                    [mark](quint64 serial) { return serial > mark; });
    const std::ptrdiff_t from = later - m_serials.begin();
    rolled = rolled || later != m_serials.end();
    m_steps.erase(m_steps.begin() + from, m_steps.end());
    m_serials.erase(later, m_serials.end());
    if (rolled)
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
