#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "norvo_ui/bars/bar_action.h"
#include "norvo_ui/bars/bar_fit.h"

class QHBoxLayout;
class QToolButton;

namespace norvo {

class ElidedLabel;

/**
 * @brief The top bar every page wears: back and forward, an optional extra
 * button, the title (or a control in its place), and the page's actions,
 * always ending with "Show hints". Actions that do not fit move into "More".
 */
class NorvoAppBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 56;
    static constexpr auto kHintsLabel = "Show hints";

    /**
     * Makes the back and forward buttons of every bar. The navigation history
     * lives above the kit, so the app installs this at start-up; without it a
     * bar shows no navigation buttons.
     */
    using NavButtonsFactory = std::function<QWidget*()>;
    static void setNavButtonsFactory(NavButtonsFactory factory);

    explicit NorvoAppBar(const QString& title = {}, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);

    /**
     * Shows `middle` in place of the title, stretched over the free width;
     * null brings the title back. The bar keeps a replaced control as a
     * hidden child, so a search field's text survives being taken off.
     */
    void setMiddle(QWidget* middle);
    QWidget* middle() const { return m_middle; }

    /** An extra button right after the navigation buttons; null removes it. */
    void setLeading(QWidget* leading);
    QWidget* leading() const { return m_leading; }

    /** An icon button, confirm button or other control: it always stays on the bar. */
    void addAction(QWidget* control);
    /** A fixed gap; one without a width takes no room. */
    void addSpacer(std::optional<int> width = std::nullopt);
    /** An icon button that moves into "More" when the bar is too narrow. */
    void addBarAction(BarAction action);
    /** Removes (and deletes) every action given so far; "Show hints" stays. */
    void clearActions();

    /** The bar colour; the theme's surface when unset. */
    void setBackground(std::optional<QColor> colour);
    /** The colour of the title, the navigation buttons and the bar's icons; the theme's when unset.
     */
    void setForeground(std::optional<QColor> colour);

    /** A 48-wide icon button in the bar's look, recoloured with the bar's foreground. */
    static QToolButton* iconButton(const QString& icon, const QString& tooltip,
                                   QWidget* parent = nullptr);

    QWidget* navButtons() const { return m_nav; }
    /** The "More" button while some actions are in its menu, else null. */
    QToolButton* moreButton() const;
    /** The labels of the actions now in the "More" menu, in menu order. */
    QStringList menuLabels() const;
    /** The labels of the bar actions now shown on the bar, in bar order. */
    QStringList barActionLabels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Item
    {
        BarFit::Slot slot;
        QPointer<QWidget> widget;
        std::optional<BarAction> action;
    };

    void insertItem(int position, Item item);
    std::vector<Item> withHints() const;
    void refit(bool force = false);
    void recolour();
    void openMore();

    QString m_title;
    std::optional<QColor> m_background;
    std::optional<QColor> m_foreground;
    QWidget* m_nav = nullptr;
    QPointer<QWidget> m_leading;
    QPointer<QWidget> m_middle;
    ElidedLabel* m_titleLabel;
    QHBoxLayout* m_row;
    QHBoxLayout* m_actionsRow;
    std::vector<Item> m_actions; // the caller's, in order
    Item m_hints;
    QToolButton* m_more;
    std::vector<Item> m_menu;
    std::optional<BarFit::Result> m_lastFit;
};

} // namespace norvo
