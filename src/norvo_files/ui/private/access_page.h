#pragma once

#include <QWidget>

class QLabel;

namespace norvo {

/** @brief The page the Files tab shows while it may not read every folder: why, and a button that
 * asks. */
class AccessPage : public QWidget
{
    Q_OBJECT
public:
    explicit AccessPage(QWidget* parent);

    void refreshIcon();

Q_SIGNALS:
    // The system's question has been answered, either way.
    void asked();

private:
    QLabel* m_icon;
};

} // namespace norvo
