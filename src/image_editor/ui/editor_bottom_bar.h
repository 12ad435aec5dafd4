#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace image_editor {

/** @brief The bar under the stage; it holds the controls of the screen that is open. */
class EditorBottomBar : public QWidget
{
    Q_OBJECT
public:
    explicit EditorBottomBar(QWidget* parent = nullptr);

    /** Shows `content` in place of what was shown, which is hidden but kept by its owner. */
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
};

} // namespace image_editor
