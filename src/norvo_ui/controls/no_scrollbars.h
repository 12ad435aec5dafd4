#pragma once

#include <QWidget>

namespace norvo {

/** @brief Marks a list that draws its own scrollbar, so that the app adds none around it. */
class NoScrollbars : public QWidget
{
    Q_OBJECT
public:
    explicit NoScrollbars(QWidget* list, QWidget* parent = nullptr);

    QWidget* list() const { return m_list; }

private:
    QWidget* m_list;
};

} // namespace norvo
