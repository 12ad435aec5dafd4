#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

namespace norvo {

class NorvoSplash;

/**
 * @brief A coloured symbol in a soft tinted circle with a ring, legible on either
 * theme; colour changes fade over 200 ms and taps arrive as clicked().
 */
class NorvoIconCircle : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 200;

    NorvoIconCircle(const QString& icon, const QColor& colour, int size, QWidget* parent = nullptr);

    QString iconName() const { return m_icon; }
    void setIconName(const QString& icon);
    QColor colour() const { return m_target; }
    void setColour(const QColor& colour);
    int circleSize() const { return m_size; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_icon;
    QColor m_target;
    QColor m_shown;
    int m_size;
    QVariantAnimation m_fade;
    NorvoSplash* m_splash;
};

} // namespace norvo
