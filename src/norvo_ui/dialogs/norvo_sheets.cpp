/*
 * Shows a widget as a modal bottom sheet and gives back the value it is closed with. norvoSheet
 * wraps the caller's builder in one that makes the content, sets it in a NorvoSheetPanel and
 * places that in a ModalOverlay at the bottom. pushNorvoModal receives this outer builder, and its
 * task is awaited for the result.
 */
#include "norvo_ui/dialogs/norvo_sheets.h"

#include <QPainter>
#include <QVBoxLayout>

#include "norvo_ui/dialogs/modal_overlay.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

namespace {

/** @brief The grab handle: a short pill centred in a strip a finger can find. */
class DragHandle : public QWidget
{
public:
    explicit DragHandle(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("norvoDragHandle"));
        // The same constant is added in NorvoSheetPanel::heightForWidth, so the strip and the
        // measured height must change together.
        setFixedHeight(NorvoSheetPanel::kHandleArea);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QColor ink = ThemeController::current().scheme.onSurfaceVariant;
        ink.setAlphaF(0.4f);
        QRectF pill(QPointF(0, 0), QSizeF(NorvoSheetPanel::kHandleSize));
        // In a strip 400 wide and 48 high the 32 by 4 pill spans 184 to 216 across and 22 to 26
        // down. Its corner radius of 2 makes the ends fully round.
        pill.moveCenter(QRectF(rect()).center());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
};

} // namespace

NorvoSheetPanel::NorvoSheetPanel(QWidget* content, bool dragHandle, QWidget* parent)
    : QWidget(parent), m_content(content)
{
    setObjectName(QStringLiteral("norvoSheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (dragHandle) {
        m_handle = new DragHandle(this);
        column->addWidget(m_handle);
    }
    if (m_content)
        column->addWidget(m_content, 1);
}

int NorvoSheetPanel::heightForWidth(int width) const
{
    // Content that wants 300 gives 348 with a handle and 300 without one.
    return (m_handle ? kHandleArea : 0) + ModalOverlay::preferredHeight(m_content, width);
}

QSize NorvoSheetPanel::sizeHint() const
{
    const int width = ModalOverlay::kSheetMaxWidth;
    return QSize(width, heightForWidth(width));
}

QCoro::Task<QVariant> norvoSheet(QWidget* context, std::function<QWidget*()> builder, bool dragHandle)
{
    auto build = [builder = std::move(builder), dragHandle]() -> QWidget* {
        QWidget* content = builder ? builder() : nullptr;
        auto* overlay = new ModalOverlay(ModalOverlay::Placement::bottom,
                                         new NorvoSheetPanel(content, dragHandle));
        overlay->setObjectName(QStringLiteral("norvoSheetOverlay"));
        // Content that names a focus proxy gets the initial focus on that widget; otherwise the
        // overlay is told nothing.
        if (content && content->focusProxy())
            overlay->setInitialFocus(content->focusProxy());
        return overlay;
    };
    QCoro::Task<QVariant> shown = pushNorvoModal(context, Route::Kind::sheet, std::move(build));
    const QVariant value = co_await std::move(shown);
    co_return value;
}

} // namespace norvo
