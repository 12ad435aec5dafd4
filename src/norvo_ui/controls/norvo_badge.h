#pragma once

#include <QString>
#include <QWidget>

namespace norvo {

/**
 * @brief A round brand badge: a gradient ring with a soft orchid glow around a
 * neon symbol, optionally carrying a small error-coloured alert dot.
 */
class NorvoBadge : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDefaultSize = 38;
    static constexpr int kAlertDotSize = 12;

    /** `icon` is a symbol name; `size` the circle's diameter in logical pixels. */
    explicit NorvoBadge(const QString& icon, int size = kDefaultSize, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    void setIcon(const QString& icon);
    int badgeSize() const { return m_size; }

    bool hasAlertDot() const { return m_alert; }
    void setAlertDot(bool alert);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    int m_size;
    bool m_alert = false;
};

} // namespace norvo
