/*
 * Places the folder tree, the divider and the right column by hand, without a layout, from the
 * box's width and the share of it the tree takes. Dragging, resizing, loading the share and
 * showing or hiding the tree all end in layoutPanes(). The owner must set the chip's other slot
 * before calling setShowTree() or placeChip(), as both use it even while the tree is shown.
 */
#include "norvo_files/ui/private/panes_box.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "norvo_files/ui/files_panes.h"
#include "norvo_files/ui/folder_tree.h"
#include "norvo_ui/controls/norvo_pane_divider.h"
#include "norvo_ui/controls/norvo_toggle_chip.h"
#include "platform/preferences.h"

namespace norvo {

PanesBox::PanesBox(FolderTreeState& treeState, bool showTree, QWidget* parent)
    : QWidget(parent), m_showTree(showTree)
{
    m_chip = new NorvoToggleChip(QStringLiteral("Left Pane"), QStringLiteral("vertical_split"),
                                 m_showTree, this);
    m_chip->setObjectName(QStringLiteral("filesLeftPaneChip"));
    // A tap only asks: the panes and the chip change when the owner answers with setShowTree().
    connect(m_chip, &NorvoToggleChip::toggleRequested, this, &PanesBox::showTreeRequested);

    m_left = new QWidget(this);
    m_left->setObjectName(QStringLiteral("filesLeftPane"));
    auto* leftColumn = new QVBoxLayout(m_left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    m_leftChipSlot = newChipSlot(m_left, QMargins(4, 4, 4, 4));
    leftColumn->addWidget(m_leftChipSlot);
    m_tree = new FolderTree(treeState, m_left);
    leftColumn->addWidget(m_tree, 1);

    m_divider = new NorvoPaneDivider(this);
    m_divider->setObjectName(QStringLiteral("filesDivider"));
    // The new share is worked out from the tree's present width plus this step, so each step
    // builds on the one before.
    connect(m_divider, &NorvoPaneDivider::dragged, this, [this](qreal dx) {
        m_share = FilesPanes::draggedShare(width(), treeWidth(), dx);
        layoutPanes();
    });
    // Saved once per drag, not at each step. The share is still unset if no drag or load has given
    // one, and then nothing is written.
    connect(m_divider, &NorvoPaneDivider::dragEnded, this, [this] {
        if (!m_share)
            return;
        Preferences::instance().setDouble(QString::fromLatin1(FilesPanes::kTreeShareKey), *m_share);
        Preferences::instance().logIfNotSaved(QStringLiteral("files pane width"), QString::number(*m_share));
    });

    m_right = new QWidget(this);
}

// The layout made here is what placeChip() adds the chip to, so a slot without one would not do.
QWidget* PanesBox::newChipSlot(QWidget* parent, const QMargins& room)
{
    auto* slot = new QWidget(parent);
    auto* row = new QHBoxLayout(slot);
    row->setContentsMargins(room);
    return slot;
}

void PanesBox::loadShare()
{
    // With nothing kept, the share stays as it was.
    if (const auto kept =
            Preferences::instance().getDouble(QString::fromLatin1(FilesPanes::kTreeShareKey)))
        m_share = *kept;
    layoutPanes();
}

void PanesBox::setShowTree(bool show)
{
    m_showTree = show;
    placeChip();
}

void PanesBox::placeChip()
{
    QWidget* slot = m_showTree ? m_leftChipSlot : m_chipElsewhere;
    if (m_chip->parentWidget() != slot) {
        m_chip->setParent(slot);
        slot->layout()->addWidget(m_chip);
        // Changing a widget's parent hides it, so the chip has to be shown again.
        m_chip->show();
    }
    m_chipElsewhere->setVisible(!m_showTree);
    m_chip->setOn(m_showTree);
    layoutPanes();
}

int PanesBox::treeWidth() const
{
    return FilesPanes::treeWidth(width(), m_share);
}

// No layout manages the panes, so each resize must place them anew.
void PanesBox::resizeEvent(QResizeEvent*)
{
    layoutPanes();
}

void PanesBox::layoutPanes()
{
    const QRect all = rect();
    m_left->setVisible(m_showTree);
    m_divider->setVisible(m_showTree);
    if (!m_showTree) {
        m_right->setGeometry(all);
        return;
    }
    const int tree = treeWidth();
    m_left->setGeometry(0, 0, tree, all.height());
    m_divider->setGeometry(tree, 0, NorvoPaneDivider::kWidth, all.height());
    const int rightLeft = tree + NorvoPaneDivider::kWidth;
    // If the tree is 300 wide and the divider 8, say, the right column starts at 308 and gets 692
    // of a box of 1000. In a box narrower than 308 it gets 0, not a negative width.
    m_right->setGeometry(rightLeft, 0, std::max(0, all.width() - rightLeft), all.height());
}

} // namespace norvo
