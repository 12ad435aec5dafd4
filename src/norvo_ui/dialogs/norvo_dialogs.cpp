/*
 * Turns dialog options into a routed overlay and awaits its answer. The options travel inside the
 * route's builder, which makes the panel, wraps it in a centred overlay and tells the overlay its
 * default button and, where the panel names one, its first focus. A confirmation takes the same
 * path with fixed parts, its answer reduced to a bool.
 */
#include "norvo_ui/dialogs/norvo_dialogs.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/dialogs/norvo_dialog_frame.h"

namespace norvo {

namespace {

/** @brief Children stacked full width at their own heights, the column no taller than they are. */
class ChildColumn : public QWidget
{
public:
    explicit ChildColumn(const std::vector<std::function<QWidget*()>>& children)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->setSizeConstraint(QLayout::SetMinimumSize);
        for (const auto& build : children) {
            // An empty function, or one that returns null, adds nothing to the column.
            if (QWidget* child = build ? build() : nullptr)
                column->addWidget(child);
        }
    }
};

QWidget* buildDialog(const NorvoDialogOptions& options)
{
    QWidget* panel = nullptr;
    QAbstractButton* defaultButton = nullptr;
    if (options.builder) {
        panel = options.builder();
        // A custom panel gets a default button when it is a NorvoDialogFrame with actions; the
        // cast gives null for another kind of panel and for a null one.
        if (auto* frame = qobject_cast<NorvoDialogFrame*>(panel); frame && frame->actions())
            defaultButton = frame->actions()->defaultButton();
    } else {
        QWidget* content = nullptr;
        if (options.content)
            content = options.content();
        else if (!options.children.empty())
            content = new ChildColumn(options.children);
        auto* frame = new NorvoDialogFrame(options.icon, options.title, content, options.actions);
        if (frame->actions())
            defaultButton = frame->actions()->defaultButton();
        panel = frame;
    }
    auto* overlay = new ModalOverlay(ModalOverlay::Placement::centred, panel);
    overlay->setObjectName(QStringLiteral("norvoDialogOverlay"));
    overlay->setDefaultButton(defaultButton);
    // A panel names the widget to focus first through its focus proxy.
    if (panel && panel->focusProxy())
        overlay->setInitialFocus(panel->focusProxy());
    return overlay;
}

} // namespace

QCoro::Task<QVariant> norvoDialog(QWidget* context, NorvoDialogOptions options)
{
    // The lambda owns the options, so the builder does not lean on this coroutine's parameter.
    auto builder = [options = std::move(options)]() -> QWidget* { return buildDialog(options); };
    QCoro::Task<QVariant> shown = pushNorvoModal(context, Route::Kind::dialog, std::move(builder));
    const QVariant value = co_await std::move(shown);
    co_return value;
}

QCoro::Task<bool> norvoConfirm(QWidget* context, QString question)
{
    NorvoDialogOptions options;
    options.title = question;
    options.content = [] { return NorvoDialogFrame::textContent(QStringLiteral("This cannot be undone.")); };
    NorvoDialogButton cancel;
    cancel.label = QStringLiteral("Cancel");
    // A valid false, unlike the null value of a dismissal; the final test maps both to false.
    cancel.value = false;
    NorvoDialogButton erase;
    erase.label = QStringLiteral("Delete forever");
    erase.look = NorvoDialogButton::Look::filled;
    erase.value = true;
    erase.danger = true;
    // erase is the filled one, so defaultButton picks it and Enter confirms the deletion.
    options.actions = {cancel, erase};
    QCoro::Task<QVariant> asked = norvoDialog(context, std::move(options));
    const QVariant answer = co_await std::move(asked);
    co_return answer.isValid() && answer.toBool();
}

} // namespace norvo
