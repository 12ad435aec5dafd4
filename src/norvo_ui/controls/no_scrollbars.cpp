/*
 * Takes the list as its child in a layout without margins; null leaves the wrapper empty.
 */
#include "norvo_ui/controls/no_scrollbars.h"

#include <QVBoxLayout>

namespace norvo {

NoScrollbars::NoScrollbars(QWidget* list, QWidget* parent) : QWidget(parent), m_list(list)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (list)
        layout->addWidget(list);
}

} // namespace norvo
