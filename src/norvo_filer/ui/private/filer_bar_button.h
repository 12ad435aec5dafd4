#pragma once

#include <QAbstractButton>
#include <QString>

namespace norvo {

/** @brief A button of the grid's selection bar: its icon above its label, taking an equal share of
 * the bar. */
class FilerBarButton : public QAbstractButton
{
public:
    // `danger`: drawn in the error colour (Delete).
    FilerBarButton(QString icon, const QString& label, bool danger, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    bool m_danger;
};

} // namespace norvo
