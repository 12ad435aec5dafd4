#pragma once

#include <QAbstractButton>

namespace norvo {

class NorvoSplash;

/**
 * @brief A toolbar action: a symbol above a small one-line label, at least 56 wide.
 *
 * Disabled (setEnabled(false), for an action with nothing to act on) it dims to
 * on-surface at 38 %. Taps arrive as clicked(); the tooltip exists only when given.
 */
class NorvoToolButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 24;
    static constexpr int kMinWidth = 56;

    NorvoToolButton(const QString& icon, const QString& label, const QString& tooltip = {},
                    QWidget* parent = nullptr);

    QString iconName() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_icon;
    NorvoSplash* m_splash;
};

} // namespace norvo
