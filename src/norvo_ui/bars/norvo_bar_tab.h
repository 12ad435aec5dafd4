#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

namespace norvo {

/**
 * @brief One tab of the bottom bar: a pill with the icon that widens and fills
 * when selected, and the label under it while the text scale leaves room.
 */
class NorvoBarTab : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kPillHeight = 32;
    static constexpr int kPillWide = 56;
    static constexpr int kPillNarrow = 40;
    static constexpr int kIconSize = 22;
    static constexpr int kMotionMs = 180;

    NorvoBarTab(const QString& icon, const QString& label, QWidget* parent = nullptr);

    QString iconName() const { return m_icon; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    bool showsLabel() const { return m_withLabel; }
    void setShowsLabel(bool withLabel);
    /** What the tab is for, as its hint; shown while the label is on the tab. */
    void setHint(const QString& hint);

    /** The label as drawn in `width`: at most two lines, the second cut with an ellipsis. */
    QStringList labelLines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The bar owns the selection: a tap asks for it, it does not take it.
    void nextCheckState() override {}

private:
    QString m_hint;
    QFont labelFont() const;

    QString m_icon;
    bool m_withLabel = true;
    qreal m_selectedness = 0; // 0 not selected .. 1 selected, animated
    QVariantAnimation m_motion;
};

} // namespace norvo
