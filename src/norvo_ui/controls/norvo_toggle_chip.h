#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace norvo {

class NorvoSplash;

/**
 * @brief A pill that shows an on/off choice (the left-pane chip): bright with a
 * neon symbol while on, dim and struck through while off.
 *
 * A tap does not flip it: it asks through toggleRequested(!on) and the owner
 * answers with setOn(). Assistive technology sees a toggle named by the label.
 */
class NorvoToggleChip : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kIconSize = 18;
    static constexpr int kFadeMs = 180;

    NorvoToggleChip(const QString& label, const QString& icon, bool on, QWidget* parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on);
    QString label() const { return text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void toggleRequested(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont labelFont() const;
    void updateTip();

    QString m_icon;
    qreal m_onness;
    QVariantAnimation m_fade;
    NorvoSplash* m_splash;
};

} // namespace norvo
