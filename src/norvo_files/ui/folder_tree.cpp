/*
 * Shows a folder tree as a flat list of indented rows and turns taps, keys and drops on them into
 * signals or changes of the open folders. The set of open folders and their known listings live in
 * a FolderTreeState owned elsewhere; rebuild() turns it into rows, and the methods that change it
 * call rebuild() afterwards. Selecting goes round by the owner: the tree emits selectRequested,
 * and the highlight moves only when setSelected() is called. A folder opened for the first time is
 * listed in the background, and its children appear in a second rebuild.
 */
#include "norvo_files/ui/folder_tree.h"

#include <algorithm>
#include <exception>

#include <QAbstractListModel>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>

#include "norvo_files/ui/files_drops.h"
#include "norvo_files/ui/files_panes.h"
#include "norvo_files/ui/files_text.h"
#include "norvo_files/ui/private/scrolling_list.h"
#include "norvo_ui/controls/text_size.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"

namespace norvo {

namespace {

enum TreeRole { DepthRole = Qt::UserRole + 1, RootRole, ExpandedRole, PathRole };

// Used both for measuring in labelWidth() and for painting, so the widths worked out for bold and
// plain labels fit what is drawn.
QFont labelFont(bool bold)
{
    QFont font = ThemeController::current().text.bodyMedium.font();
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

} // namespace

/** @brief The tree's rows as a flat list for the view. */
class FolderTreeModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // `expanded` is kept as a pointer to the owner's live set, so it must outlive the model's use
    // of it. The reset makes the view drop its current index, which is why rebuild() sets that
    // again.
    void set(QList<TreeRow> rows, const QSet<QString>* expanded)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_expanded = expanded;
        endResetModel();
    }
    const QList<TreeRow>& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list has children only under the invalid root index; the depth is mere data for
        // the delegate.
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows.size())
            return {};
        const TreeRow& row = m_rows.at(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.label;
        case DepthRole:
            return row.depth;
        case RootRole:
            return row.root;
        case ExpandedRole:
            return m_expanded && m_expanded->contains(row.path);
        case PathRole:
            return row.path;
        default:
            return {};
        }
    }

private:
    QList<TreeRow> m_rows;
    const QSet<QString>* m_expanded = nullptr;
};

/** @brief Paints a tree row: chevron, device or folder icon, and the label, bold when selected. */
class FolderTreeDelegate : public QStyledItemDelegate
{
public:
    FolderTreeDelegate() : QStyledItemDelegate(nullptr) {}

    // The 16 are 8 pixels above and 8 below the label, matching the text rectangle in paint(): a
    // line height of 20 gives a row of 36.
    static int rowHeight() { return ThemeController::current().text.bodyMedium.lineHeight + 16; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return {m_width, rowHeight()};
    }
    void setWidth(int width) { m_width = width; }
    // `t` runs from 0 to 1 and shares the highlight between two rows: at 0.25 the newly selected
    // row has a quarter of its fill and the previous one still three quarters.
    void setFade(QString selected, QString previous, qreal t)
    {
        m_selected = std::move(selected);
        m_previous = std::move(previous);
        m_t = t;
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const Theme theme = ThemeController::current();
        const ColorScheme& s = theme.scheme;
        const QRect r = option.rect;
        const QString path = index.data(PathRole).toString();
        const int depth = index.data(DepthRole).toInt();
        const bool expanded = index.data(ExpandedRole).toBool();
        const bool root = index.data(RootRole).toBool();
        const bool selected = path == m_selected;
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;

        p->save();
        QColor fill = s.primaryContainer.isValid() ? s.primaryContainer : s.primary;
        const qreal strength = selected ? m_t : (path == m_previous ? 1 - m_t : 0);
        if (strength > 0) {
            // Scales the colour's own alpha instead of replacing it, so a translucent theme colour
            // stays translucent at full strength.
            fill.setAlphaF(float(fill.alphaF() * strength));
            p->fillRect(r, fill);
        }
        const QRect chevron = FolderTree::chevronRect(r, depth);
        const QString chevronSymbol = expanded ? QStringLiteral("expand_more") : QStringLiteral("chevron_right");
        p->drawPixmap(chevron.topLeft(), IconFont::pixmap(chevronSymbol, s.onSurfaceVariant, FolderTree::kChevron, dpr));

        // QRect::right() is the last pixel inside the rectangle, so the icon starts one further
        // on.
        const int iconLeft = chevron.right() + 1;
        const QString symbol = root ? QStringLiteral("devices")
                                    : (expanded ? QStringLiteral("folder_open") : QStringLiteral("folder"));
        const QColor tint = root ? s.primary : QColor::fromRgba(FilesText::kFolderAmber);
        p->drawPixmap(iconLeft, r.top() + (r.height() - FolderTree::kIcon) / 2,
                      IconFont::pixmap(symbol, tint, FolderTree::kIcon, dpr));

        const int textLeft = iconLeft + FolderTree::kIcon + 8;
        // The width is held at 0 or more, as a very narrow row would otherwise give a negative
        // one.
        const QRect text(textLeft, r.top() + 8, std::max(0, r.right() - 4 - textLeft), r.height() - 16);
        const QFont font = labelFont(selected);
        p->setFont(font);
        const bool onFill = selected && s.onPrimaryContainer.isValid();
        p->setPen(onFill ? s.onPrimaryContainer : s.onSurface);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        // The keyboard's row, wherever the tree has the focus.
        if (option.state & QStyle::State_HasFocus) {
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(QPen(s.primary, 2));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(r).adjusted(2, 2, -2, -2), 8, 8);
        }
        p->restore();
    }

private:
    int m_width = 0;
    QString m_selected, m_previous;
    qreal m_t = 1;
};

FolderTree::FolderTree(FolderTreeState& state, QWidget* parent)
    : QListView(parent),
      m_state(state),
      m_model(new FolderTreeModel(this)),
      m_delegate(new FolderTreeDelegate)
{
    setObjectName(QStringLiteral("folderTree"));
    // A view does not take ownership of its delegate; the parent set here gets it deleted with the
    // tree.
    m_delegate->setParent(this);
    setModel(m_model);
    setItemDelegate(m_delegate);
    setUpScrollingList(this);
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView#folderTree { background: transparent; }"));

    m_fade.setDuration(kSelectFadeMs);
    m_fade.setStartValue(0.0);
    m_fade.setEndValue(1.0);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        m_delegate->setFade(m_selected, m_previous, t.toReal());
        viewport()->update();
    });
    m_delegate->setFade({}, {}, 1);
}

FolderTree::~FolderTree() = default;

// Shared by painting and by the hit test in mouseReleaseEvent(), so the two cannot drift apart.
// Each level indents by 12: at depth 2 in a row starting at 0 the chevron's left edge is at 2 * 12
// + 4 = 28.
QRect FolderTree::chevronRect(const QRect& row, int depth)
{
    return {row.left() + depth * 12 + 4, row.top() + (row.height() - kChevron) / 2, kChevron, kChevron};
}

void FolderTree::setRoots(const QList<FileRoot>& roots)
{
    m_roots = roots;
    rebuild();
}

// Moves the highlight without emitting selectRequested. When the selection goes from A to B and on
// to C during the fade, A loses its fill at once and B fades out from full strength, as only one
// previous row is kept.
void FolderTree::setSelected(const QString& path)
{
    if (path == m_selected)
        return;
    m_previous = m_selected;
    m_selected = path;
    m_delegate->setFade(m_selected, m_previous, 0);
    // start() has no effect on a running animation, so it is stopped first to begin again from 0.
    m_fade.stop();
    m_fade.start();
    // The bold label of the selected row is wider than the plain one, so the widths have to be
    // measured again.
    rebuild();
}

QList<TreeRow> FolderTree::treeRows() const
{
    return m_model->rows();
}

// Measures each label once per weight and keeps the result in m_widths. The text scale is
// multiplied in after the lookup and is not part of the stored value; the product is cut to whole
// pixels, so 50 at 1.15 gives 57.
int FolderTree::labelWidth(const QString& label, bool bold)
{
    const auto key = qMakePair(label, bold);
    auto it = m_widths.constFind(key);
    if (it == m_widths.constEnd())
        it = m_widths.insert(key, QFontMetrics(labelFont(bold)).horizontalAdvance(label));
    return int(*it * TextSize::scaleOf(this));
}

// Makes the rows anew from the roots and m_state, and is safe to call when nothing changed. The
// current row is carried over by its path, since row numbers shift when folders open or close.
void FolderTree::rebuild()
{
    QList<TreeRow> rows = FolderTreeRows::rows(m_roots, m_state);
    int widest = 0;
    for (const TreeRow& row : rows)
        widest = std::max(widest, FilesPanes::treeRowWidth(row.depth, labelWidth(row.label, row.path == m_selected)));
    m_contentWidth = widest;
    // All rows get one width: with a viewport of 300, a widest row of 180 gives 290, and one of
    // 400 gives 400.
    m_delegate->setWidth(std::max(widest, viewport()->width() - 10));
    // The keyboard's row survives the new rows.
    const QString current =
        currentIndex().isValid() ? currentIndex().data(PathRole).toString() : QString();
    // Found before the rows are moved into the model below. Without a match `at` equals
    // rows.size(), and no current row is restored, as when its parent was closed.
    const int at = int(std::find_if(rows.cbegin(), rows.cend(),
                                    [&](const TreeRow& r) { return r.path == current; }) -
                       rows.cbegin());
    const bool keep = !current.isEmpty() && at < rows.size();
    m_model->set(std::move(rows), &m_state.expanded);
    if (keep)
        setCurrentIndex(m_model->index(at, 0));
    // The row waited for may have come with this rebuild.
    bringPendingIntoView();
}

// Call setSelected() with the same path first: a request for a folder that is not the selected one
// is dropped. If the row cannot be shown yet, the request waits for the next rebuild, resize or
// show event.
void FolderTree::bringIntoView(const QString& path)
{
    m_toBringIntoView = path;
    bringPendingIntoView();
}

void FolderTree::bringPendingIntoView()
{
    if (m_toBringIntoView.isEmpty())
        return;
    // Another folder selected since owns the tree's position now.
    if (m_toBringIntoView != m_selected) {
        m_toBringIntoView.clear();
        return;
    }
    // A hidden or not yet laid out tree has no height to scroll within: a
    // row "in view" there would be out of view once it is shown.
    if (!isVisible() || viewport()->height() <= 0)
        return;
    const QList<TreeRow>& rows = m_model->rows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).path == m_toBringIntoView) {
            scrollTo(m_model->index(i, 0), EnsureVisible);
            // Cleared once served, or later rebuilds would pull the tree back after the user has
            // scrolled away. Without a matching row the request stays, as its parents may still be
            // being listed.
            m_toBringIntoView.clear();
            return;
        }
    }
}

void FolderTree::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    const int width = std::max(m_contentWidth, viewport()->width() - 10);
    m_delegate->setWidth(width);
    // The delegate's new width reaches the view through no model signal, so the layout has to be
    // asked for.
    scheduleDelayedItemsLayout();
    bringPendingIntoView();
}

void FolderTree::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    bringPendingIntoView();
}

void FolderTree::toggle(const QString& path)
{
    // remove() tells whether the folder was open. Its listing stays in m_state.children, so
    // opening it again needs no disk access.
    if (m_state.expanded.remove(path)) {
        rebuild();
        return;
    }
    expand(path);
}

void FolderTree::expand(const QString& path)
{
    m_state.expanded.insert(path);
    if (m_state.children.contains(path)) {
        rebuild();
        return;
    }
    // Shows the folder as open right away; its children follow when the listing arrives.
    rebuild();
    // The tree and the path are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would go with the lambda when expand() returns.
    auto listAndShow = [](QPointer<FolderTree> self, QString folder) -> QCoro::Task<void> {
        try {
            const FolderListing listing = co_await FileBrowser::list(folder);
            if (!self)
                co_return;
            self->m_state.remember(listing);
            self->rebuild();
        } catch (const std::exception& e) {
            // The folder stays open without a listing, so closing and opening it tries again.
            debugLog(QStringLiteral("files"), QString::fromUtf8(e.what()));
        }
    };
    listAndShow(QPointer<FolderTree>(this), path);
}

void FolderTree::mousePressEvent(QMouseEvent* event)
{
    m_pressed = indexAt(event->position().toPoint());
    QListView::mousePressEvent(event);
}

// A tap counts only when the left button is pressed and released on the same row. The chevron's
// circle toggles the folder; elsewhere the row is selected and opened, but never closed.
void FolderTree::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    const bool same = index.isValid() && index == m_pressed;
    m_pressed = QPersistentModelIndex();
    if (!same || event->button() != Qt::LeftButton)
        return;
    // Copied out of the index now, because a slot on selectRequested may call setSelected(), whose
    // rebuild resets the model and makes the index stale.
    const QString path = index.data(PathRole).toString();
    const QRect row = visualRect(index);
    // The chevron's touch area is a circle of radius 16 around its centre.
    const QPointF centre = QRectF(chevronRect(row, index.data(DepthRole).toInt())).center();
    const QPointF d = event->position() - centre;
    // Compares squares to avoid a root: an offset of (10, 12) gives 244, within 256, while (12,
    // 12) gives 288 and counts as the row.
    if (d.x() * d.x() + d.y() * d.y() <= 16.0 * 16.0) {
        toggle(path);
        return;
    }
    Q_EMIT selectRequested(path);
    if (!m_state.expanded.contains(path))
        expand(path);
}

void FolderTree::keyPressEvent(QKeyEvent* event)
{
    const QModelIndex current = currentIndex();
    const QString path = current.isValid() ? current.data(PathRole).toString() : QString();
    const bool open = m_state.expanded.contains(path);
    // With a modifier held, or without a current row, the key goes on to QListView.
    if (!path.isEmpty() && event->modifiers() == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (!m_enterSelects)
                break; // a dialog's Enter is its confirming button's
            [[fallthrough]];
        case Qt::Key_Space:
            // As a tap on the row: select it, and open it when closed.
            Q_EMIT selectRequested(path);
            if (!open)
                expand(path);
            return;
        case Qt::Key_Right:
            if (!open)
                toggle(path);
            // Right on an open folder, like Left on a closed one, is used up without effect, so
            // the list does not act on it.
            return;
        case Qt::Key_Left:
            if (open)
                toggle(path);
            return;
        default:
            break;
        }
    }
    QListView::keyPressEvent(event);
}

void FolderTree::setAcceptsFileDrops(bool accepts)
{
    setAcceptDrops(accepts);
    // Drags over the rows reach the viewport, so it needs the flag as well as the view.
    viewport()->setAcceptDrops(accepts);
}

QString FolderTree::folderAt(QPoint at) const
{
    const QModelIndex index = indexAt(at);
    return index.isValid() ? index.data(PathRole).toString() : QString();
}

void FolderTree::showDropTarget(const QString& path)
{
    // Drag moves come in quick succession; the same target again causes no repaint.
    if (path == m_dropPath)
        return;
    m_dropPath = path;
    viewport()->update();
}

void FolderTree::dragEnterEvent(QDragEnterEvent* event)
{
    FilesDrops::offer(event);
}

void FolderTree::dragMoveEvent(QDragMoveEvent* event)
{
    // Only a folder's row takes files: the space below the rows is no folder.
    const QString folder = folderAt(event->position().toPoint());
    // offer() runs first, so the ignore() has the last word where there is no folder under the
    // pointer.
    if (!FilesDrops::offer(event) || folder.isEmpty()) {
        event->ignore();
        showDropTarget({});
        return;
    }
    showDropTarget(folder);
}

void FolderTree::dragLeaveEvent(QDragLeaveEvent* event)
{
    showDropTarget({});
    event->accept();
}

void FolderTree::dropEvent(QDropEvent* event)
{
    const QString folder = folderAt(event->position().toPoint());
    // A drop is not followed by a leave event, so the outline is taken away here.
    showDropTarget({});
    const std::optional<QStringList> paths = FilesDrops::offer(event);
    if (!paths || folder.isEmpty()) {
        event->ignore();
        return;
    }
    // The tree moves no files itself. A drag that began in this application has a source object;
    // one from outside has none.
    Q_EMIT filesDropped(*paths, folder, event->modifiers(), event->source() != nullptr);
}

void FolderTree::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (m_dropPath.isEmpty())
        return;
    // The target is looked up by path on each paint, so the outline follows its folder when a
    // rebuild shifts the rows, and vanishes if the row is gone.
    const QList<TreeRow> rows = treeRows();
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).path != m_dropPath)
            continue;
        QPainter painter(viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(ThemeController::current().scheme.primary, 2));
        painter.setBrush(Qt::NoBrush);
        // A pen of 2 reaches 1 pixel to either side of its line, so the inset of 1 keeps the
        // outline inside the row.
        painter.drawRoundedRect(QRectF(visualRect(m_model->index(i, 0))).adjusted(1, 1, -1, -1), 8,
                                8);
        break;
    }
}

} // namespace norvo
