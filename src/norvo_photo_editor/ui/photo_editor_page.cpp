/*
 * Shows one photo in the editor as a page and hands the result to the coroutine waiting in
 * editPhoto(). The constructor puts up the spinner and queues start(), which builds the editor and
 * swaps it in. A finished picture waits in m_edited until the main view closes, so the completion
 * callback has to run before the close one, or the answer goes out without it.
 */
#include "norvo_photo_editor/ui/photo_editor_page.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "image_editor/image_editor.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/navigation/navigator.h"

namespace norvo {

using image_editor::EditorMode;
using image_editor::ImageEditor;
using image_editor::ImageEditorCallbacks;

PhotoEditorPage::PhotoEditorPage(QByteArray bytes, image_editor::ImageEditorConfigs configs,
                                 QWidget* parent)
    : QWidget(parent), m_opened(std::move(bytes)), m_configs(std::move(configs)),
      m_spinner(new NorvoBusyDot(this))
{
    setObjectName(QStringLiteral("photoEditorPage"));
    // Qt no longer clears the background under this flag, so paintEvent() must fill the whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_spinner, 0, Qt::AlignCenter);
    // The page is on screen (black, spinning) before the editor, which
    // takes a moment to build, is made.
    QTimer::singleShot(0, this, [this] { start(); });
}

PhotoEditorPage::~PhotoEditorPage() = default;

void PhotoEditorPage::start()
{
    ImageEditorCallbacks callbacks;
    callbacks.onImageEditingComplete = [this](QByteArray jpeg) { m_edited = std::move(jpeg); };
    callbacks.onCloseEditor = [this](EditorMode mode) {
        // A sub-editor closing leaves the user in the main view.
        if (mode != EditorMode::main)
            return;
        // An invalid QVariant stands for no picture; a byte array, even an empty one, makes a
        // valid one, and editPhoto() tells them apart by that.
        const QVariant answer = m_edited ? QVariant(*m_edited) : QVariant();
        // Closed from inside the editor's own handler: the page goes after it returns.
        QPointer<PhotoEditorPage> self(this);
        QTimer::singleShot(0, this, [self, answer] {
            if (self)
                closeNorvoRoute(self, answer);
        });
    };
    callbacks.onLoadFailed = [this](QString message) { NotificationBar::show(this, message); };
    m_editor = new ImageEditor(m_opened, m_configs, std::move(callbacks), this);
    m_editor->setObjectName(QStringLiteral("photoEditor"));
    // Taking the spinner out of the layout does not hide or delete it; it stays a child of the
    // page and goes with it.
    layout()->removeWidget(m_spinner);
    m_spinner->hide();
    layout()->addWidget(m_editor);
    // Set after m_editor, so once isReady() is true editor() is not null.
    m_ready = true;
    m_editor->setFocus();
}

void PhotoEditorPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

QCoro::Task<std::optional<QByteArray>> editPhoto(QWidget* context, QByteArray bytes,
                                                 image_editor::ImageEditorConfigs configs)
{
    Navigator* navigator = topLevelNavigatorOf(context);
    if (!navigator)
        co_return std::nullopt;
    auto route = std::make_unique<Route>(
        Route::Kind::page,
        [bytes = std::move(bytes), configs = std::move(configs)] {
            // The lambda is not mutable, so the page gets copies and the captured bytes and
            // configs stay intact.
            return new PhotoEditorPage(bytes, configs);
        },
        Route::Settings{QStringLiteral("photoEditor"), {}});
    QCoro::Task<QVariant> shown = navigator->pushAndWait(std::move(route));
    const QVariant answer = co_await std::move(shown);
    if (!answer.isValid())
        co_return std::nullopt;
    co_return answer.toByteArray();
}

} // namespace norvo
