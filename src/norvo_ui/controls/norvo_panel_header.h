#pragma once

#include <QAbstractButton>

namespace norvo {

class NorvoBadge;
class NorvoFoldArrow;
class NorvoSplash;

/**
 * @brief The tappable header of a NorvoPanel: badge, title, the summary line
 * (or a red warning when alerting) and the fold arrow.
 *
 * Assistive technology sees one button named after the title, marked expanded
 * while the panel is open; the parts inside are not separate nodes.
 */
class NorvoPanelHeader : public QAbstractButton
{
    Q_OBJECT
public:
    NorvoPanelHeader(const QString& icon, const QString& title, QWidget* parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString& title);
    QString summary() const { return m_summary; }
    void setSummary(const QString& summary);
    bool isAlert() const { return m_alert; }
    void setAlert(bool alert);
    bool isOpen() const { return m_open; }
    void setOpen(bool open);

    /** Whether the summary line is shown: some summary, and the panel closed or alerting. */
    bool showsSummary() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRectF textColumn(int width) const;
    int summaryHeight(int columnWidth) const;
    void placeParts();
    void announceState();

    QString m_summary;
    bool m_alert = false;
    bool m_open = false;
    NorvoBadge* m_badge;
    NorvoFoldArrow* m_arrow;
    NorvoSplash* m_splash;
};

} // namespace norvo
