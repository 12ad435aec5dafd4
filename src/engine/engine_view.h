#pragma once

#include <functional>

#include <QWidget>

class QStackedLayout;

namespace norvo {

/** @brief The widget the application code draws into; the host adopts it as its window's content. */
class EngineView : public QWidget
{
    Q_OBJECT
public:
    explicit EngineView(QWidget* parent = nullptr);

    void setRoot(QWidget* root);
    QWidget* root() const { return m_root; }

private:
    QStackedLayout* m_layout;
    QWidget* m_root = nullptr;
};

} // namespace norvo
