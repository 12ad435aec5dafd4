#pragma once

#include <cstddef>
#include <deque>
#include <memory>

#include <QObject>

#include "image_editor/core/edit_state.h"
#include "image_editor/core/operations.h"

namespace image_editor {

/**
 * @brief The undo history of one editing session: it owns the current state
 * and the operations that made it, never copies of the picture. Beyond the
 * limit the oldest step is forgotten (its effect stays in the state).
 */
class EditHistory : public QObject
{
    Q_OBJECT
public:
    explicit EditHistory(int limit = 1000, QObject* parent = nullptr);
    ~EditHistory() override;

    const EditState& state() const { return m_state; }

    // Applies the step and keeps it for undo; drops what could be redone.
    void push(std::unique_ptr<Operation> operation);
    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    void undo();
    void redo();

    // Steps that can be undone: any means the picture differs from the source.
    std::size_t undoCount() const { return m_done; }
    std::size_t redoCount() const { return m_steps.size() - m_done; }
    int limit() const { return m_limit; }

    // A point to come back to: the step applied last, counted over the whole
    // session so that steps forgotten beyond the limit do not shift it.
    quint64 mark() const;
    // Undoes the steps applied after `mark` and forgets them, so that no redo
    // brings back what a cancelled sub-editor tried; steps undone before the
    // mark stay redoable.
    void rollBackTo(quint64 mark);
    // Bytes held by the kept steps and the state (strokes, texts, names).
    std::size_t byteSize() const;

Q_SIGNALS:
    // After every push, undo and redo: redraw and update the buttons.
    void changed();

private:
    int m_limit;
    EditState m_state;
    std::deque<std::unique_ptr<Operation>> m_steps;
    // The session-wide number of each kept step, beside it.
    std::deque<quint64> m_serials;
    quint64 m_lastSerial = 0;
    std::size_t m_done = 0;
};

} // namespace image_editor
