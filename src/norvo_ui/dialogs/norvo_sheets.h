#pragma once

#include <functional>

#include <QVariant>
#include <QWidget>

#include <QCoroTask>

namespace norvo {

/**
 * @brief The panel of a modal bottom sheet: an optional grab handle above the
 * content, as tall as the content wants to be.
 */
class NorvoSheetPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHandleArea = 48;
    static constexpr QSize kHandleSize{32, 4};

    /** Takes over `content`. */
    NorvoSheetPanel(QWidget* content, bool dragHandle, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    bool hasDragHandle() const { return m_handle != nullptr; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

private:
    QWidget* m_handle = nullptr;
    QWidget* m_content = nullptr;
};

/**
 * Shows a modal bottom sheet on the app's top-level page stack, sliding up
 * from the bottom of the window, with what `builder` makes; its controls
 * close it with closeNorvoRoute. Completes with the value it is closed with,
 * or a null value when dismissed (a press above it, Escape, back) or when
 * there is no page stack above `context`.
 */
QCoro::Task<QVariant> norvoSheet(QWidget* context, std::function<QWidget*()> builder,
                                 bool dragHandle = false);

} // namespace norvo
