/*
 * Joins the pointer tool, the buttons and the text questions to the edit history. Drags, removals
 * and answered questions each end as one operation pushed to that history, while a drag in
 * progress only reaches the picture through shown(). Questions are coroutines: ask() waits for a
 * hook or for askPlain(), then checks again that the editor and the layer are still there before
 * it changes anything. The tool's selected index is shared by the buttons, and it has to be
 * cleared or checked whenever the list of texts may have shrunk.
 */
#include "image_editor/ui/text_editor.h"

#include <QHBoxLayout>
#include <QPointer>

#include "image_editor/core/edit_document.h"
#include "image_editor/core/operations.h"
#include "image_editor/ui/editor_button.h"
#include "image_editor/ui/photo_canvas.h"
#include "norvo_ui/dialogs/norvo_text_dialog.h"
#include "platform/debug_log.h"
#include "platform/detach.h"

namespace image_editor {

TextEditor::TextEditor(EditorSession& session)
    : SubEditorScreen(session),
      m_tool({[this]() -> const QList<TextLayer>& { return m_session.document.state().texts; },
              [this] { return m_session.document.sourceSize(); },
              [this](qsizetype index, TextPlacement before, TextPlacement after) {
                  m_session.document.history().push(
                      std::make_unique<PlaceText>(index, before, after));
              },
              [this](qsizetype index) {
                  // Copied before the push, because the operation needs the whole layer and the
                  // push changes the list it is read from.
                  const TextLayer layer = m_session.document.state().texts.value(index);
                  m_session.document.history().push(std::make_unique<RemoveText>(index, layer));
              },
              [this](qsizetype index) { changeText(index); }, [this] { addText(); },
              [this] {
                  // Runs on each selection change and drag step, so the buttons follow the
                  // selection and the picture follows the live placement.
                  showSelection();
                  m_session.refresh();
              }})
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("textPanel"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(16, 6, 16, 8);
    row->setSpacing(8);
    row->addStretch(1);
    m_add = new EditorButton(EditorButton::Form::tool, QStringLiteral("add"),
                             QStringLiteral("Add text"));
    m_change = new EditorButton(EditorButton::Form::tool, QStringLiteral("edit"),
                                QStringLiteral("Change text"));
    m_remove = new EditorButton(EditorButton::Form::tool, QStringLiteral("delete"),
                                QStringLiteral("Remove text"));
    for (EditorButton* button : {m_add, m_change, m_remove})
        row->addWidget(button);
    row->addStretch(1);
    connect(m_add, &QAbstractButton::clicked, this, &TextEditor::addText);
    connect(m_change, &QAbstractButton::clicked, this, [this] { changeText(m_tool.selected()); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        const qsizetype index = m_tool.selected();
        const QList<TextLayer>& texts = m_session.document.state().texts;
        if (index < 0 || index >= texts.size())
            return;
        // Deselect first: after the removal the same index would mean the next text, or none.
        m_tool.select(-1);
        m_session.document.history().push(std::make_unique<RemoveText>(index, texts[index]));
    });
    setControls(panel);
    showSelection();
}

EditState TextEditor::shown(const EditState& state) const
{
    // A drag is laid over a copy of the state, so the history stays untouched until release. A
    // live index beyond the given list is ignored, since the state passed in may hold fewer texts
    // than when the drag began.
    const auto live = m_tool.livePlacement();
    if (!live || live->first >= state.texts.size())
        return state;
    EditState shown = state;
    TextLayer& layer = shown.texts[live->first];
    layer.center = live->second.center;
    layer.rotation = live->second.rotation;
    layer.scale = live->second.scale;
    return shown;
}

void TextEditor::sync()
{
    // After undo the selected layer may be gone, or another may sit at its index.
    if (m_tool.selected() >= m_session.document.state().texts.size())
        m_tool.select(-1);
    showSelection();
}

void TextEditor::showSelection()
{
    // While a question is open all three buttons are off, because ask() drops a second request.
    const bool selected = m_tool.selected() >= 0;
    m_change->setEnabled(selected && !m_asking);
    m_remove->setEnabled(selected && !m_asking);
    m_add->setEnabled(!m_asking);
}

void TextEditor::addText()
{
    norvo::detach(ask(std::nullopt), "image editor text");
}

void TextEditor::changeText(qsizetype index)
{
    if (index < 0 || index >= m_session.document.state().texts.size())
        return;
    norvo::detach(ask(index), "image editor text");
}

QPointF TextEditor::newCentre() const
{
    // The middle of what the stage shows, so a new text appears where the user looks.
    const PhotoCanvas& canvas = m_session.canvas;
    const QSizeF display = canvas.displaySize();
    QPointF middle = canvas.viewToDisplay(QRectF(canvas.rect()).center());
    // The stage may show empty space beside the picture, so the point is held to the picture's
    // edges.
    middle.setX(std::clamp(middle.x(), 0.0, display.width()));
    middle.setY(std::clamp(middle.y(), 0.0, display.height()));
    // Layer centres are stored as fractions of the source size. The point therefore goes from
    // display back to source pixels and is then divided: (1000, 1500) in a 4000 by 3000 source
    // gives (0.25, 0.5).
    const QPointF source = canvas.sourceToDisplay().inverted().map(middle);
    const QSize size = m_session.document.sourceSize();
    return {source.x() / size.width(), source.y() / size.height()};
}

QCoro::Task<void> TextEditor::ask(std::optional<qsizetype> index)
{
    // One question at a time. The flag is raised before the first wait, so a second call, from a
    // button or from the tool, ends here.
    if (m_asking)
        co_return;
    m_asking = true;
    showSelection();
    // The editor can be destroyed while the answer is awaited, and the coroutine would still
    // resume. This pointer turns null then, and it must be tested before any member is touched.
    QPointer<TextEditor> self(this);
    const ImageEditorConfigs& configs = m_session.configs;
    QWidget* context = m_session.context;
    std::optional<TextLayer> before;
    // A copy of the layer as it was asked about; after the wait it shows whether the index still
    // means the same text.
    if (index)
        before = m_session.document.state().texts.value(*index);

    std::optional<TextLayer> answer;
    try {
        if (!index && configs.createTextLayer) {
            QCoro::Task<std::optional<TextLayer>> asked = configs.createTextLayer(context);
            answer = co_await std::move(asked);
        } else if (index && configs.editTextLayer) {
            QCoro::Task<std::optional<TextLayer>> asked = configs.editTextLayer(context, *before);
            answer = co_await std::move(asked);
        } else {
            QCoro::Task<std::optional<TextLayer>> asked = askPlain(before);
            answer = co_await std::move(asked);
        }
    } catch (const std::exception& error) {
        // A failing hook is logged and leaves the answer empty, so it ends the same way as a
        // cancelled question and the buttons come back on.
        norvo::debugLog(QStringLiteral("image editor text"), QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    m_asking = false;
    EditHistory& history = m_session.document.history();
    const QList<TextLayer>& texts = m_session.document.state().texts;
    if (!answer) {
        showSelection();
        co_return;
    }
    if (!index) {
        // An empty new text adds nothing, so no step enters the history.
        if (answer->text.isEmpty()) {
            showSelection();
            co_return;
        }
        TextLayer layer = *answer;
        // Only the content and style of the answer are kept; centre, rotation and scale are set
        // here whatever the hook returned. With one quarter turn the rotation becomes -90, which
        // cancels the picture's own.
        layer.center = newCentre();
        // Upright as the user sees it, whatever quarter turns the picture has.
        layer.rotation = -90.0 * m_session.document.state().geometry.quarterTurns;
        layer.scale = 1;
        history.push(std::make_unique<AddText>(layer));
        // Select only after the push: the new text is last in the list, and select() turns an
        // index outside the list into -1.
        m_tool.select(m_session.document.state().texts.size() - 1);
        showSelection();
        co_return;
    }
    // The text may have gone while the question was open (undo): nothing to change then.
    if (*index >= texts.size() || !sameLayer(texts[*index], *before)) {
        showSelection();
        co_return;
    }
    // Emptying an existing text removes it. The selection goes first, as with the remove button.
    if (answer->text.isEmpty()) {
        m_tool.select(-1);
        history.push(std::make_unique<RemoveText>(*index, *before));
        co_return;
    }
    TextLayer after = *answer;
    // The pointer owns the placement, so the old one is put back over whatever the hook returned.
    after.center = before->center;
    after.rotation = before->rotation;
    after.scale = before->scale;
    // An answer equal to the old layer pushes nothing, which keeps undo free of steps without
    // effect.
    if (!sameLayer(after, *before))
        history.push(std::make_unique<ChangeText>(*index, *before, after));
    showSelection();
}

QCoro::Task<std::optional<TextLayer>> TextEditor::askPlain(std::optional<TextLayer> layer)
{
    norvo::AskTextOptions options;
    options.label = QStringLiteral("Text");
    if (layer)
        options.initial = layer->text;
    QCoro::Task<std::optional<QString>> asked = norvo::askText(
        m_session.context, layer ? QStringLiteral("Change") : QStringLiteral("Add"),
        layer ? QStringLiteral("Change the text") : QStringLiteral("New text"), std::move(options));
    const std::optional<QString> text = co_await std::move(asked);
    if (!text)
        co_return std::nullopt;
    // Starting from the existing layer keeps all its other fields; only the text is replaced. A
    // new text starts from a default TextLayer. Cancelling returns no value, which differs from an
    // empty text.
    TextLayer result = layer.value_or(TextLayer{});
    result.text = *text;
    co_return result;
}

} // namespace image_editor
