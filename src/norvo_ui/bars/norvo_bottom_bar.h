#pragma once

#include <vector>

#include <QColor>
#include <QLinearGradient>
#include <QWidget>

class QHBoxLayout;

namespace norvo {

class NorvoBarTab;
struct Theme;

/** @brief One tab of the bottom bar. */
struct NorvoBarItem
{
    QString icon; // a symbol name of the icon font
    QString label;
    QString hint = {}; // the tab's hint while its label shows
};

/**
 * @brief The home page's tab bar: equal tabs on a soft pink-to-violet band.
 * It shows the selection it is given and asks for a new one when a tab is tapped.
 */
class NorvoBottomBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMinHeight = 66;
    /** Above this text scale the tabs show their icons alone, with the labels as tooltips. */
    static constexpr double kLabelScaleLimit = 1.5;

    explicit NorvoBottomBar(std::vector<NorvoBarItem> items, int selected = 0,
                            QWidget* parent = nullptr);

    int selected() const { return m_selected; }
    void setSelected(int index);
    int count() const { return static_cast<int>(m_tabs.size()); }
    NorvoBarTab* tab(int index) const;
    bool showsLabels() const;

    /** The band from left to right. */
    static QLinearGradient barGradient(const Theme& theme, const QRectF& rect);
    /** The ink of icons and labels of tabs that are not selected. */
    static QColor ink(const Theme& theme);
    /** The line along the top edge. */
    static QColor barLine(const Theme& theme);

    QSize sizeHint() const override;

Q_SIGNALS:
    /** Tab `index` was tapped; the owner decides and calls setSelected. */
    void requestSelect(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyTextScale();

    std::vector<NorvoBarTab*> m_tabs;
    int m_selected = -1;
};

} // namespace norvo
