#pragma once

#include <optional>

#include <QWidget>

namespace norvo {

class FolderTree;
struct FolderTreeState;
class NorvoPaneDivider;
class NorvoToggleChip;

/**
 * @brief The Files tab's panes side by side: the folder tree under the
 * left-pane chip, the divider, and the listing's column, at the widths the
 * user's share of the tree gives.
 *
 * The share is dragged with the divider and kept in the preferences once the
 * drag ends. While the tree is hidden the chip moves to a slot elsewhere.
 */
class PanesBox : public QWidget
{
    Q_OBJECT
public:
    PanesBox(FolderTreeState& treeState, bool showTree, QWidget* parent);

    // A place the chip can sit in, with room around it.
    static QWidget* newChipSlot(QWidget* parent, const QMargins& room);

    FolderTree* tree() const { return m_tree; }
    // The listing's column, for the caller to fill.
    QWidget* right() const { return m_right; }
    // Where the chip goes while the tree is hidden.
    void setChipSlotElsewhere(QWidget* slot) { m_chipElsewhere = slot; }

    bool showTree() const { return m_showTree; }
    void setShowTree(bool show);
    // Puts the chip beside the tree, or in the slot elsewhere while the tree is hidden.
    void placeChip();
    std::optional<double> share() const { return m_share; }
    // Takes the kept share, if any.
    void loadShare();
    int treeWidth() const;

Q_SIGNALS:
    void showTreeRequested(bool show);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutPanes();

    bool m_showTree;
    std::optional<double> m_share;
    NorvoToggleChip* m_chip;
    QWidget* m_left;
    QWidget* m_leftChipSlot;
    FolderTree* m_tree;
    NorvoPaneDivider* m_divider;
    QWidget* m_right;
    QWidget* m_chipElsewhere = nullptr;
};

} // namespace norvo
