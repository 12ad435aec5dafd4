/*
 * Runs the editor from decoding the bytes to handing out the finished picture. Decoding and export
 * run off the thread and are awaited, while the history drives the screen: each change syncs the
 * open sub-editor, updates the bar and refreshes the stage. The stage shows a rendered preview of
 * the photo with strokes and texts painted over it as vectors. One sub-editor can be open at a
 * time, and cancelling it rolls the history back to where it began. The editor does not close
 * itself; it tells its callbacks.
 */
#include "image_editor/image_editor.h"

#include <cmath>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include "image_editor/core/edit_document.h"
#include "image_editor/core/picture_export.h"
#include "image_editor/core/renderer.h"
#include "image_editor/ui/crop_editor.h"
#include "image_editor/ui/editor_bottom_bar.h"
#include "image_editor/ui/editor_button.h"
#include "image_editor/ui/editor_look.h"
#include "image_editor/ui/editor_session.h"
#include "image_editor/ui/editor_top_bar.h"
#include "image_editor/ui/filter_editor.h"
#include "image_editor/ui/paint_editor.h"
#include "image_editor/ui/photo_canvas.h"
#include "image_editor/ui/text_editor.h"
#include "image_editor/ui/tune_editor.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_dialog_frame.h"
#include "norvo_ui/dialogs/norvo_dialogs.h"
#include "platform/debug_log.h"
#include "platform/detach.h"
#include "platform/off_thread.h"

namespace image_editor {

namespace {

// Zooming out uses the inverse, 0.8, so one step in and one step out bring back the same scale.
constexpr double kKeyZoom = 1.25;

struct SubEditorLook
{
    const char* icon;
    const char* label;
};

SubEditorLook lookOf(SubEditor kind)
{
    switch (kind) {
    case SubEditor::text:
        return {"title", "Text"};
    case SubEditor::cropRotate:
        return {"crop_rotate", "Crop and rotate"};
    case SubEditor::paint:
        return {"brush", "Paint"};
    case SubEditor::tune:
        return {"tune", "Tune"};
    case SubEditor::filter:
        return {"filter_vintage", "Filter"};
    }
    // Reached just for a value outside the enumeration; the switch has no default so that the
    // compiler can warn about a new kind.
    return {"edit", ""};
}

// The state without what is painted over the photo: the preview holds the
// photo's pixels only, and strokes and texts are drawn as vectors at the
// view's zoom, sharp however far it goes.
EditState photoOnly(EditState state)
{
    state.strokes.clear();
    state.texts.clear();
    return state;
}

} // namespace

class ImageEditor::Private
{
public:
    Private(ImageEditor* q, QByteArray bytes, ImageEditorConfigs configs,
            ImageEditorCallbacks callbacks);

    void build();
    void addShortcuts();
    QCoro::Task<void> load();
    void opened(QImage picture);
    void failed(const QString& message);

    void historyChanged();
    void refresh();
    void renderPreview();
    void paintLayers(QPainter& painter, const QTransform& displayToView) const;
    void showZoom();

    void open(SubEditor kind);
    void closeSubEditor(bool keep);
    void undo();
    void redo();
    void close();
    QCoro::Task<void> askToClose();
    QCoro::Task<bool> askToDiscard();
    QCoro::Task<void> finish();
    void setBusy(bool busy);
    void showMessage(const QString& message);

    ImageEditor* q;
    // The encoded picture as it came in; the export starts from these bytes and not from the
    // preview.
    QByteArray m_bytes;
    ImageEditorConfigs m_configs;
    ImageEditorCallbacks m_callbacks;

    // The order of these three matters: the session refers to the document and the screen works on
    // the session. Members are destroyed from the last to the first, so each goes before what it
    // uses.
    std::unique_ptr<EditDocument> m_document;
    std::unique_ptr<EditorSession> m_session;
    std::unique_ptr<SubEditorScreen> m_screen;
    // Where the history stood when the open sub-editor opened: Cancel rolls back to it.
    quint64 m_mark = 0;

    // These widgets belong to the Qt parent tree under the editor and are null until build() has
    // run.
    EditorTopBar* m_top = nullptr;
    PhotoCanvas* m_canvas = nullptr;
    EditorBottomBar* m_bottom = nullptr;
    QWidget* m_mainPanel = nullptr;
    QList<EditorButton*> m_subEditorButtons;
    QLabel* m_message = nullptr;
    norvo::NorvoBusyDot* m_busy = nullptr;

    // What the stage shows now, and what the last preview was made of.
    EditState m_shown;
    // Empty until the first preview is made, so the first one is never mistaken for up to date.
    std::optional<EditState> m_previewState;
    int m_previewWidth = 0;

    // A failed load is final for this editor. The other two flags are set while an export or the
    // discard question is pending and keep a second one from starting.
    bool m_loadFailed = false;
    bool m_exporting = false;
    bool m_asking = false;
};

ImageEditor::Private::Private(ImageEditor* owner, QByteArray bytes, ImageEditorConfigs configs,
                              ImageEditorCallbacks callbacks)
    : q(owner), m_bytes(std::move(bytes)), m_configs(std::move(configs)),
      m_callbacks(std::move(callbacks))
{
}

// Makes the widgets and their connections once, before there is a document. The handlers can
// therefore run early, and those that need the document test for it.
void ImageEditor::Private::build()
{
    q->setObjectName(QStringLiteral("imageEditor"));
    q->setAutoFillBackground(true);
    QPalette palette = q->palette();
    // The stage colour covers the whole editor; the two bars paint their own background over it.
    palette.setColor(QPalette::Window, look::canvasColour());
    q->setPalette(palette);

    auto* column = new QVBoxLayout(q);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_top = new EditorTopBar;
    column->addWidget(m_top);

    auto* stage = new QWidget;
    auto* stageGrid = new QGridLayout(stage);
    stageGrid->setContentsMargins(0, 0, 0, 0);
    m_canvas = new PhotoCanvas;
    m_canvas->setObjectName(QStringLiteral("photoCanvas"));
    m_canvas->setPaper(m_configs.output.background);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("editorMessage"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setMaximumWidth(460);
    m_message->setProperty("norvoText", QStringLiteral("titleMedium"));
    // The stage is dark in both themes: its message is written light on it.
    m_message->setStyleSheet(QStringLiteral("color: rgba(255, 255, 255, 220);"));
    m_message->hide();
    m_busy = new norvo::NorvoBusyDot;
    m_busy->hide();
    // All three share one grid cell. The canvas fills it, and the message and the busy dot, added
    // later, lie centred on top.
    stageGrid->addWidget(m_canvas, 0, 0);
    stageGrid->addWidget(m_message, 0, 0, Qt::AlignCenter);
    stageGrid->addWidget(m_busy, 0, 0, Qt::AlignCenter);
    column->addWidget(stage, 1);

    m_bottom = new EditorBottomBar;
    m_mainPanel = new QWidget;
    m_mainPanel->setObjectName(QStringLiteral("mainPanel"));
    auto* buttons = new QHBoxLayout(m_mainPanel);
    buttons->setContentsMargins(16, 4, 16, 6);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    for (SubEditor kind : m_configs.mainEditors) {
        const SubEditorLook look = lookOf(kind);
        auto* button = new EditorButton(EditorButton::Form::tool, QString::fromLatin1(look.icon),
                                        QString::fromLatin1(look.label));
        buttons->addWidget(button);
        m_subEditorButtons.append(button);
        QObject::connect(button, &QAbstractButton::clicked, q, [this, kind] { open(kind); });
    }
    buttons->addStretch(1);
    m_bottom->setContent(m_mainPanel);
    column->addWidget(m_bottom);

    QObject::connect(m_top, &EditorTopBar::closeRequested, q, [this] { close(); });
    QObject::connect(m_top, &EditorTopBar::undoRequested, q, [this] { undo(); });
    QObject::connect(m_top, &EditorTopBar::redoRequested, q, [this] { redo(); });
    // The same button answers for both views: it keeps the steps of an open sub-editor, or exports
    // the picture when there is none.
    QObject::connect(m_top, &EditorTopBar::doneRequested, q, [this] {
        if (m_screen)
            closeSubEditor(true);
        else
            norvo::detach(finish(), "image editor export");
    });
    QObject::connect(m_top, &EditorTopBar::zoomRequested, q, [this] {
        if (m_canvas->isFitted())
            m_canvas->showActualSize();
        else
            m_canvas->fitToView();
    });
    QObject::connect(m_canvas, &PhotoCanvas::previewWanted, q, [this] { renderPreview(); });
    QObject::connect(m_canvas, &PhotoCanvas::viewChanged, q, [this] { showZoom(); });
    m_canvas->setLayerPainter([this](QPainter& painter, const QTransform& displayToView) {
        paintLayers(painter, displayToView);
    });
    addShortcuts();
    setBusy(true);
}

void ImageEditor::Private::addShortcuts()
{
    const auto add = [this](const QKeySequence& keys, auto action) {
        auto* shortcut = new QShortcut(keys, q);
        // The keys work while the focus is in the editor or one of its children, so other parts of
        // the window keep theirs.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, q, action);
    };
    add(QKeySequence::Undo, [this] { undo(); });
    add(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { redo(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_0), [this] { m_canvas->fitToView(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_1), [this] { m_canvas->showActualSize(); });
    const auto centre = [this] { return QRectF(m_canvas->rect()).center(); };
    add(QKeySequence::ZoomIn, [this, centre] { m_canvas->zoomAt(centre(), kKeyZoom); });
    // On many keyboards plus is the shifted equals key; this lets the user zoom in without Shift.
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal),
        [this, centre] { m_canvas->zoomAt(centre(), kKeyZoom); });
    add(QKeySequence::ZoomOut, [this, centre] { m_canvas->zoomAt(centre(), 1 / kKeyZoom); });
    add(QKeySequence(Qt::Key_Escape), [this] { close(); });
}

// Decodes away from the interface thread and comes back with either a picture or an error text. An
// exception from the worker ends up as that text too, so there is one path for failures.
QCoro::Task<void> ImageEditor::Private::load()
{
    QPointer<ImageEditor> self(q);
    DecodedPicture decoded;
    try {
        // The worker gets its own copy of the byte array and no pointer to the editor, which may
        // be gone before the decoding ends.
        QCoro::Task<DecodedPicture> decoding =
            norvo::offThread([bytes = m_bytes] { return decodePicture(bytes); });
        decoded = co_await std::move(decoding);
    } catch (const std::exception& error) {
        decoded.error = QString::fromUtf8(error.what());
    }
    // Private is destroyed with the editor, so no member may be touched after an await until this
    // test has passed.
    if (!self)
        co_return;
    if (!decoded.ok() || decoded.image.isNull())
        failed(decoded.error.isEmpty() ? QStringLiteral("This picture cannot be opened.")
                                       : decoded.error);
    else
        opened(std::move(decoded.image));
}

// The document comes first because the session holds a reference to it, and the session must exist
// before a sub-editor can be opened. The last call brings undo and redo in line with the new
// history.
void ImageEditor::Private::opened(QImage picture)
{
    m_document = std::make_unique<EditDocument>(m_bytes, std::move(picture), m_configs.undoLimit);
    m_session = std::make_unique<EditorSession>(
        EditorSession{*m_document, *m_canvas, m_configs, q, [this] { refresh(); }});
    QObject::connect(&m_document->history(), &EditHistory::changed, q,
                     [this] { historyChanged(); });
    setBusy(false);
    m_top->setEditable(true);
    refresh();
    historyChanged();
}

void ImageEditor::Private::failed(const QString& message)
{
    // Set before setBusy(false), which would otherwise enable the sub-editor buttons again.
    m_loadFailed = true;
    setBusy(false);
    showMessage(message);
    m_top->setEditable(false);
    for (EditorButton* button : m_subEditorButtons)
        button->setEnabled(false);
    if (m_callbacks.onLoadFailed)
        m_callbacks.onLoadFailed(message);
}

// Runs on each change of the history, whoever caused it, so code that pushes or undoes a step need
// not redraw anything.
void ImageEditor::Private::historyChanged()
{
    if (!m_document)
        return;
    EditHistory& history = m_document->history();
    // The controls catch up before the refresh below asks the same screen what to show.
    if (m_screen)
        m_screen->sync();
    m_top->setHistory(history.canUndo(), history.canRedo());
    refresh();
}

void ImageEditor::Private::refresh()
{
    if (!m_document)
        return;
    // An open screen may show something other than the document's state, so drawing uses m_shown
    // and the export uses the document.
    m_shown = m_screen ? m_screen->shown(m_document->state()) : m_document->state();
    const QSize source = m_document->sourceSize();
    const QSize display = m_shown.geometry.outputSize(source);
    // The canvas must know the new size before the preview is rendered, because renderPreview
    // reads the display size and the wanted width back from it.
    m_canvas->setPicture(display, m_shown.geometry.sourceToOutput(source, display));
    renderPreview();
    // A change to strokes or texts alone makes no new preview, so the repaint is asked for here.
    m_canvas->update();
}

void ImageEditor::Private::renderPreview()
{
    if (!m_document)
        return;
    const QSizeF display = m_canvas->displaySize();
    // Also keeps the height below from dividing by zero.
    if (display.isEmpty())
        return;
    const int width = m_canvas->wantedPreviewWidth();
    EditState photo = photoOnly(m_shown);
    // Strokes and texts change often while the pointer moves; the photo's
    // pixels only when the geometry, the tune or the look do.
    if (m_previewState && *m_previewState == photo && m_previewWidth == width)
        return;
    // Rounded up so that a very flat picture still gets one row: 801 wide for a display of 4000 by
    // 3000 gives 600.75, so 601.
    const int height = int(std::ceil(width * display.height() / display.width()));
    QImage preview = m_document->renderer().render(photo, QSize(width, height));
    m_previewState = std::move(photo);
    m_previewWidth = width;
    m_canvas->setPreview(preview);
}

void ImageEditor::Private::paintLayers(QPainter& painter, const QTransform& displayToView) const
{
    if (!m_document || (m_shown.strokes.isEmpty() && m_shown.texts.isEmpty()))
        return;
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Qt applies the left matrix first: a point goes from the source picture to the display and
    // from there to the view. Strokes and texts are kept in source terms and so follow turns,
    // crops and zoom without being changed.
    painter.setTransform(m_canvas->sourceToDisplay() * displayToView);
    for (const Stroke& stroke : m_shown.strokes)
        paintStroke(painter, stroke);
    // Texts are painted after the strokes and lie over them.
    for (const TextLayer& layer : m_shown.texts)
        paintText(painter, layer, m_document->sourceSize());
    painter.resetTransform();
}

void ImageEditor::Private::showZoom()
{
    const double perSource = m_canvas->view().scale;
    // The scale is view pixels for one display pixel, so 0.333 is shown as 33.
    m_top->setZoom(int(std::lround(perSource * 100)), m_canvas->isFitted());
}

void ImageEditor::Private::open(SubEditor kind)
{
    // Ignored while the picture is loading, while another sub-editor is open and during an export,
    // whose state has already been handed over.
    if (!m_document || m_screen || m_exporting)
        return;
    switch (kind) {
    case SubEditor::text:
        m_screen = std::make_unique<TextEditor>(*m_session);
        break;
    case SubEditor::cropRotate:
        m_screen = std::make_unique<CropEditor>(*m_session);
        break;
    case SubEditor::paint:
        m_screen = std::make_unique<PaintEditor>(*m_session);
        break;
    case SubEditor::tune:
        m_screen = std::make_unique<TuneEditor>(*m_session);
        break;
    case SubEditor::filter:
        m_screen = std::make_unique<FilterEditor>(*m_session);
        break;
    }
    // Taken before the user can act in the new screen, so a cancel undoes the steps made from here
    // on and leaves earlier ones alone.
    m_mark = m_document->history().mark();
    m_top->showSubEditor(m_screen->title());
    m_bottom->setContent(m_screen->controls());
    m_canvas->setTool(m_screen->tool());
    // The button that opened the screen is about to be hidden; with the focus on the canvas the
    // editor's shortcuts keep working.
    m_canvas->setFocus(Qt::OtherFocusReason);
    refresh();
}

// Ends the open screen. The steps were pushed as they were made, so keeping them takes no work and
// dropping them means rolling back to the mark.
void ImageEditor::Private::closeSubEditor(bool keep)
{
    if (!m_screen)
        return;
    EditHistory& history = m_document->history();
    // Each undo below tells the open screen; it must still be there to hear it.
    if (!keep)
        history.rollBackTo(m_mark);
    // The canvas and the bottom bar still point at the screen's tool and controls, so both let go
    // before the screen is destroyed.
    m_canvas->setTool(nullptr);
    m_bottom->setContent(m_mainPanel);
    m_screen.reset();
    m_top->showMain();
    // With the screen gone this shows the document's own state again.
    refresh();
    if (m_callbacks.onCloseEditor)
        m_callbacks.onCloseEditor(EditorMode::subEditor);
}

void ImageEditor::Private::undo()
{
    if (m_document && !m_exporting && m_document->history().canUndo())
        m_document->history().undo();
}

void ImageEditor::Private::redo()
{
    if (m_document && !m_exporting && m_document->history().canRedo())
        m_document->history().redo();
}

// Serves both the close button and Escape. In a sub-editor it just cancels that one, so leaving
// the editor from there takes a second press.
void ImageEditor::Private::close()
{
    if (m_exporting || m_asking)
        return;
    if (m_screen) {
        closeSubEditor(false);
        return;
    }
    norvo::detach(askToClose(), "image editor close");
}

// An unchanged picture, or one that never loaded, closes without a question.
QCoro::Task<void> ImageEditor::Private::askToClose()
{
    QPointer<ImageEditor> self(q);
    if (m_document && m_document->isChanged()) {
        // Set before waiting, so pressing Escape again does not open a second question.
        m_asking = true;
        QCoro::Task<bool> asking = askToDiscard();
        const bool discard = co_await std::move(asking);
        if (!self)
            co_return;
        m_asking = false;
        if (!discard)
            co_return;
    }
    if (m_callbacks.onCloseEditor)
        m_callbacks.onCloseEditor(EditorMode::main);
}

QCoro::Task<bool> ImageEditor::Private::askToDiscard()
{
    const QString title = QStringLiteral("Discard your edits?");
    const QString body = QStringLiteral("The changes to this photo will be lost.");
    if (!norvo::topLevelNavigatorOf(q)) {
        // Opened on its own, outside the app's page stack: a plain question.
        const auto answer = QMessageBox::question(
            q, title, body, QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
        // The message box has its own event loop and returns with the answer, so nothing is
        // awaited on this path.
        co_return answer == QMessageBox::Discard;
    }
    norvo::NorvoDialogOptions options;
    options.title = title;
    options.content = [body] { return norvo::NorvoDialogFrame::textContent(body); };
    norvo::NorvoDialogButton keep;
    keep.label = QStringLiteral("Keep editing");
    keep.value = false;
    norvo::NorvoDialogButton discard;
    discard.label = QStringLiteral("Discard");
    discard.look = norvo::NorvoDialogButton::Look::filled;
    discard.danger = true;
    discard.value = true;
    options.actions = {keep, discard};
    QCoro::Task<QVariant> asking = norvo::norvoDialog(q, std::move(options));
    const QVariant answer = co_await std::move(asking);
    // A dialog that ends with an empty value counts as false, which keeps the edits.
    co_return answer.toBool();
}

// Exports the picture and then reports it, followed by the close. Unlike the preview it works from
// the original bytes and the document's state.
QCoro::Task<void> ImageEditor::Private::finish()
{
    if (!m_document || m_exporting || m_loadFailed)
        co_return;
    QPointer<ImageEditor> self(q);
    // Set before the first wait, so a second press of Done returns at once and undo, redo and
    // close are held off.
    m_exporting = true;
    setBusy(true);
    m_top->setEditable(false);
    EncodedPicture encoded;
    try {
        // Bytes, state and output settings are all copied into the worker, so it reads nothing of
        // the editor while it runs.
        QCoro::Task<EncodedPicture> exporting = norvo::offThread(
            [bytes = m_bytes, state = m_document->state(), output = m_configs.output] {
                return exportPicture(bytes, state, output);
            });
        encoded = co_await std::move(exporting);
    } catch (const std::exception& error) {
        encoded.error = QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_exporting = false;
    setBusy(false);
    if (!encoded.ok()) {
        norvo::debugLog(QStringLiteral("image editor export"), encoded.error);
        // After a failure the bar is opened again and the edits are still there, so the user can
        // go on or try once more. On success it stays locked, as the close follows.
        m_top->setEditable(true);
        showMessage(encoded.error);
        co_return;
    }
    if (m_callbacks.onImageEditingComplete)
        m_callbacks.onImageEditingComplete(encoded.bytes);
    // Tested again because the callback just before may have destroyed the editor.
    if (self && m_callbacks.onCloseEditor)
        m_callbacks.onCloseEditor(EditorMode::main);
}

// Covers the busy dot and the sub-editor buttons but not the top bar, which callers lock and
// unlock with setEditable. Going busy also hides an old message, so a new one is shown after this
// call.
void ImageEditor::Private::setBusy(bool busy)
{
    m_busy->setVisible(busy);
    for (EditorButton* button : m_subEditorButtons)
        button->setEnabled(!busy && !m_loadFailed);
    if (busy)
        m_message->hide();
}

void ImageEditor::Private::showMessage(const QString& message)
{
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());
}

ImageEditor::ImageEditor(QByteArray bytes, ImageEditorConfigs configs,
                         ImageEditorCallbacks callbacks, QWidget* parent)
    : QWidget(parent),
      d(std::make_unique<Private>(this, std::move(bytes), std::move(configs), std::move(callbacks)))
{
    // The widgets must exist before loading starts, since its result is shown in them. The top bar
    // stays locked until opened() releases it.
    d->build();
    d->m_top->setEditable(false);
    norvo::detach(d->load(), "image editor open");
}

ImageEditor::~ImageEditor()
{
    // Screens reach into the document and the canvas: they go first.
    d->m_screen.reset();
}

} // namespace image_editor
