/*
 * Shows one root widget at a time, filling the whole view without margins.
 */
#include "engine/engine_view.h"

#include <QStackedLayout>

namespace norvo {

EngineView::EngineView(QWidget* parent) : QWidget(parent), m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    setObjectName(QStringLiteral("norvoEngineView"));
}

void EngineView::setRoot(QWidget* root)
{
    if (m_root) {
        m_layout->removeWidget(m_root);
        // Deferred deletion lets the old root finish an event handler that triggered the swap.
        m_root->deleteLater();
    }
    m_root = root;
    if (m_root) {
        m_layout->addWidget(m_root);
        m_layout->setCurrentWidget(m_root);
    }
}

} // namespace norvo
