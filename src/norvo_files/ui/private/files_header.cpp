/*
 * Lays out the header row and passes its clicks on as signals, deciding nothing about folders or
 * sorting itself. The owner pushes the state in through showFolder and showSort, and calls
 * refreshIcons to draw the up button's icon in the theme's colour.
 */
#include "norvo_files/ui/private/files_header.h"

#include <QHBoxLayout>
#include <QToolButton>

#include "norvo_files/ui/private/panes_box.h"
#include "norvo_ui/controls/elided_label.h"
#include "norvo_ui/controls/norvo_filter_chip.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

FilesHeader::FilesHeader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("filesHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    m_chipSlot = PanesBox::newChipSlot(this, QMargins(0, 0, 4, 0));
    row->addWidget(m_chipSlot);

    // Has no icon until refreshIcons runs, so the tooltip and accessible name carry its meaning.
    m_up = new QToolButton(this);
    m_up->setObjectName(QStringLiteral("filesUp"));
    m_up->setToolTip(QStringLiteral("Up a folder"));
    m_up->setAccessibleName(QStringLiteral("Up a folder"));
    m_up->setAutoRaise(true);
    m_up->setIconSize(QSize(24, 24));
    m_up->setFixedSize(40, 40);
    connect(m_up, &QToolButton::clicked, this, &FilesHeader::upRequested);
    row->addWidget(m_up);

    m_title = new ElidedLabel(this);
    // A long folder name must never push the sort chip away.
    m_title->setZeroWidthHint(true);
    m_title->setObjectName(QStringLiteral("filesTitle"));
    QFont bold = ThemeController::current().text.titleMedium.font();
    bold.setWeight(QFont::Bold);
    m_title->setFont(bold);
    // The only stretching item, so the title takes up the spare width and keeps the sort chip at
    // the right end.
    row->addWidget(m_title, 1);

    // The label is empty and the arrow provisional until the first showSort.
    m_sortChip = new NorvoFilterChip(QStringLiteral("arrow_upward"), QString(), this);
    m_sortChip->setObjectName(QStringLiteral("filesSortChip"));
    m_sortChip->setToolTip(QStringLiteral("Sort by"));
    connect(m_sortChip, &NorvoFilterChip::clicked, this, &FilesHeader::sortRequested);
    row->addWidget(m_sortChip);
}

QWidget* FilesHeader::sortChip() const
{
    return m_sortChip;
}

// At the top folder the button is disabled but keeps its place, so the title does not shift.
void FilesHeader::showFolder(const QString& title, bool canGoUp)
{
    m_up->setEnabled(canGoUp);
    m_title->setText(title);
}

void FilesHeader::showSort(SortChoice sort)
{
    m_sortChip->setIconName(sort.descending ? QStringLiteral("arrow_downward")
                                            : QStringLiteral("arrow_upward"));
    m_sortChip->setLabel(FilesSort::chipLabel(sort.by));
}

// The icon is drawn in the colour current at the call, so a theme change needs another call.
void FilesHeader::refreshIcons()
{
    m_up->setIcon(IconFont::icon(QStringLiteral("arrow_upward"),
                                 ThemeController::current().scheme.onSurface, 24));
}

} // namespace norvo
