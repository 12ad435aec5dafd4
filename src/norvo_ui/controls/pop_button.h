#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace norvo {

class NorvoSplash;

/**
 * @brief The raised gradient pill button: label, optional symbol, normal or compact.
 *
 * Enabled it shows the primary-to-tertiary gradient with an on-primary label and
 * casts a shadow; disabled (setEnabled(false)) it is flat grey and takes no taps.
 * Taps arrive as QAbstractButton::clicked.
 */
class PopButton : public QAbstractButton
{
    Q_OBJECT
public:
    /** Sizes of one form; `elevation` is the shadow's depth when enabled. */
    struct Metrics
    {
        int iconSize;
        int iconGap;
        int padVertical;
        int padEnd;       // right, and left when there is no icon
        int padStartIcon; // left when there is an icon
        int elevation;
    };
    static Metrics metrics(bool compact);

    /** `icon` is a symbol name or empty; `compact` picks the smaller form (the message bar's "Undo"). */
    explicit PopButton(const QString& label, const QString& icon = {}, bool compact = false,
                       QWidget* parent = nullptr);

    QString iconName() const { return m_iconName; }
    void setIconName(const QString& icon);
    bool isCompact() const { return m_compact; }
    void setCompact(bool compact);

    /** The shadow depth shown now: the form's elevation when enabled, 0 when disabled. */
    qreal elevation() const;

    /**
     * Room kept around the pill for its shadow, inside the widget, so the shadow needs
     * no effect (effects do not nest, and the button often sits inside a pulse).
     */
    static QMargins shadowRoom(bool compact);
    /** Where the pill lies inside the widget. */
    QRectF pillRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QFont labelFont() const;
    QSize pillSize() const;

    QString m_iconName;
    bool m_compact;
    qreal m_enabledness;
    QVariantAnimation m_colourShift;
    NorvoSplash* m_splash;
};

} // namespace norvo
