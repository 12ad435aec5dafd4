#pragma once

#include <QAbstractButton>

namespace norvo {

class NorvoSplash;

/** @brief The sort chip: a brand-tinted pill with a neon symbol and a bold small label; taps arrive as clicked(). */
class NorvoFilterChip : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 18;

    NorvoFilterChip(const QString& icon, const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    QString iconName() const { return m_icon; }
    void setIconName(const QString& icon);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_icon;
    NorvoSplash* m_splash;
};

} // namespace norvo
