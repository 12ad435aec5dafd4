#pragma once

#include <functional>

#include <QColor>
#include <QString>
#include <QWidget>

namespace norvo {

struct ColorScheme;

/** @brief An icon-font symbol in a colour of the theme read at paint time, so a
 *  light/dark switch repaints it; faded like any disabled control when disabled. */
class NorvoSymbol : public QWidget
{
public:
    using Ink = std::function<QColor(const ColorScheme&)>;

    NorvoSymbol(QString icon, Ink ink, int size, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    Ink m_ink;
    int m_size;
};

} // namespace norvo
