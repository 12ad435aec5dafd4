#include "norvo_files/ui/private/rows_list.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "norvo_files/ui/file_row_delegate.h"
#include "norvo_files/ui/files_clipboard.h"
#include "norvo_files/ui/files_drops.h"
#include "norvo_files/ui/files_model.h"
#include "norvo_files/ui/files_panes.h"
#include "norvo_files/ui/private/scrolling_list.h"
#include "norvo_ui/controls/text_size.h"
#include "norvo_ui/theme/theme_controller.h"

namespace norvo {

RowsList::RowsList(FilesModel* model, QWidget* parent)
    : QListView(parent), m_model(model), m_delegate(new FileRowDelegate(this)),
      m_longPress(new QTimer(this))
{
    setObjectName(QStringLiteral("filesList"));
    setModel(m_model);
    setItemDelegate(m_delegate);
    setUpScrollingList(this);
    viewport()->installEventFilter(this);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);

    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressRow < 0)
            return;
        m_longPressed = true;
        Q_EMIT longPressed(m_pressRow);
    });
}

void RowsList::relayout()
{
    m_delegate->setRowWidth(std::max(viewport()->width(), m_rowsWidth));
    scheduleDelayedItemsLayout();
}

void RowsList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    relayout();
}

void RowsList::fitRows(const QString& folder)
{
    const QList<FileRow>& rows = m_model->rows();
    const auto key =
        std::make_tuple(folder, rows.size(), rows.isEmpty() ? QString() : rows.last().path());
    if (m_rowsWidthKey == key)
        return;
    m_rowsWidthKey = key;
    // Measuring every name of a 100,000-row folder with the text engine
    // takes most of a second. Each name's width is first estimated from
    // cached per-character advances; only the widest estimates are measured.
    const QFontMetrics metrics(ThemeController::current().text.bodyLarge.font());
    std::vector<qint16> advance(0x10000, -1);
    std::vector<std::pair<int, const QString*>> estimates;
    estimates.reserve(rows.size());
    for (const FileRow& row : rows) {
        int sum = 0;
        for (QChar c : row.entry.name) {
            qint16& a = advance[c.unicode()];
            if (a < 0)
                a = qint16(std::clamp(metrics.horizontalAdvance(c), 0, 1000));
            sum += a;
        }
        estimates.emplace_back(sum, &row.entry.name);
    }
    // Kerning and shaping move a width by a few pixels only, so the widest
    // name is among the widest estimates.
    constexpr size_t kMeasured = 64;
    const size_t measured = std::min(kMeasured, estimates.size());
    std::partial_sort(estimates.begin(), estimates.begin() + qsizetype(measured), estimates.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    int widest = 0;
    for (size_t i = 0; i < measured; ++i)
        widest = std::max(widest, metrics.horizontalAdvance(*estimates[i].second));
    m_rowsWidth = FilesPanes::rowsWidth(int(widest * TextSize::scaleOf(this)));
    relayout();
}

bool RowsList::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != viewport())
        return QListView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = indexAt(mouse->position().toPoint());
        m_pressRow = index.isValid() && mouse->button() == Qt::LeftButton ? index.row() : -1;
        m_pressAt = mouse->position().toPoint();
        m_pressOnTick =
            index.isValid() &&
            FileRowDelegate::tickRect(visualRect(index)).contains(mouse->position().toPoint());
        m_longPressed = false;
        if (m_pressRow >= 0)
            m_longPress->start();
        break;
    }
    case QEvent::MouseMove: {
        // A press that travels is a drag of the row, not a tap nor a long press.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (m_pressRow >= 0 && !m_longPressed && (mouse->buttons() & Qt::LeftButton) &&
            (mouse->position().toPoint() - m_pressAt).manhattanLength() >=
                QApplication::startDragDistance()) {
            m_longPress->stop();
            const int row = std::exchange(m_pressRow, -1);
            dragRow(row);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        m_longPress->stop();
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = indexAt(mouse->position().toPoint());
        const int pressed = std::exchange(m_pressRow, -1);
        if (!m_longPressed && index.isValid() && index.row() == pressed)
            Q_EMIT tapped(pressed, m_pressOnTick);
        break;
    }
    default:
        break;
    }
    // The list goes on to handle the press itself: a tap is only heard here.
    return false;
}

QStringList RowsList::dragPaths(int row) const
{
    QStringList paths;
    if (row < 0 || row >= m_model->rowCount())
        return paths;
    const QString pressed = m_model->rows().at(row).path();
    if (!m_model->ticked().contains(pressed))
        return {pressed};
    for (const FileRow& r : m_model->rows())
        if (m_model->ticked().contains(r.path()))
            paths.append(r.path());
    return paths;
}

void RowsList::dragRow(int row)
{
    const QStringList paths = dragPaths(row);
    if (paths.isEmpty())
        return;
    // Out of the app the files go as a URI list other programs read; inside
    // it, the drop's target runs the copy or move itself, so the result of
    // the drag is never acted on here.
    auto* drag = new QDrag(this);
    drag->setMimeData(FilesClipboard::encode(paths, false).release());
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

int RowsList::folderRowAt(QPoint at) const
{
    const QModelIndex index = indexAt(at);
    if (!index.isValid() || !index.data(FilesModel::FolderRole).toBool())
        return -1;
    return index.row();
}

void RowsList::showDropTarget(int row, bool wholeList)
{
    if (row == m_dropRow && wholeList == m_dropOnList)
        return;
    m_dropRow = row;
    m_dropOnList = wholeList;
    m_delegate->setDropRow(row);
    viewport()->update();
}

void RowsList::dragEnterEvent(QDragEnterEvent* event)
{
    FilesDrops::offer(event);
}

void RowsList::dragMoveEvent(QDragMoveEvent* event)
{
    const int row = FilesDrops::offer(event) ? folderRowAt(event->position().toPoint()) : -1;
    showDropTarget(row, row < 0 && event->isAccepted());
}

void RowsList::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Also what a drag cancelled with Escape sends: only the feedback goes.
    showDropTarget(-1, false);
    event->accept();
}

void RowsList::dropEvent(QDropEvent* event)
{
    showDropTarget(-1, false);
    if (const std::optional<QStringList> paths = FilesDrops::offer(event))
        Q_EMIT filesDropped(*paths, folderRowAt(event->position().toPoint()), event->modifiers(),
                            event->source() != nullptr);
}

void RowsList::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    if (!m_dropOnList)
        return;
    // The open folder takes the drop: the whole list is outlined.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ThemeController::current().scheme.primary, 2, Qt::DashLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(2, 2, -2, -2), 10, 10);
}

} // namespace norvo
