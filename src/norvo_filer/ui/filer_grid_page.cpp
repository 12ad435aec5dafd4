#include "norvo_filer/ui/filer_grid_page.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include <QAbstractButton>
#include <QAbstractListModel>
#include <QApplication>
#include <QBuffer>
#include <QCache>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QPointer>
#include <QRadialGradient>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroFuture>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/filer_viewer_page.h"
#include "norvo_filer/ui/photo_filer_page.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/controls/always_scrollbar.h"
#include "norvo_ui/controls/elided_label.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"

namespace norvo {

namespace {

// Decoded tiles are small (at most a tile's device pixels), so this holds
// several screenfuls of even a large window; what scrolls far away goes first.
constexpr qsizetype kPixmapBudget = 64 * 1024 * 1024;
// Requests at a time: enough to fill a screen quickly, few enough that a
// fast scroll does not queue work for tiles long gone by.
constexpr int kMaxRunning = 6;
// Tiles never get wider than this (a column step less the gap, plus what one
// column can gain from rounding), so pictures are decoded no larger.
constexpr int kLargestTile = FilerGridPage::kColumnStep;
constexpr int kMarkSize = 24;
constexpr int kVideoIconSize = 18;
constexpr int kBrokenIconSize = 32;

QPixmap cachedIcon(const QString& name, const QColor& colour, int size, qreal ratio)
{
    const QString key = QStringLiteral("norvoGridIcon:%1:%2:%3:%4")
                            .arg(name)
                            .arg(colour.rgba())
                            .arg(size)
                            .arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = IconFont::pixmap(name, colour, size, ratio);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// Reads a thumbnail scaled so that its shorter side covers `side` pixels;
// runs on a worker thread, so it touches nothing but its arguments.
QImage decodeCovering(const QByteArray& bytes, int side)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty() && side > 0) {
        const qreal scale = qreal(side) / std::min(full.width(), full.height());
        if (scale < 1.0)
            reader.setScaledSize(QSize(std::max(1, qRound(full.width() * scale)),
                                       std::max(1, qRound(full.height() * scale))));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

/** @brief A button of the selection bar: its icon above its label, taking an equal share of the bar. */
class BarButton : public QAbstractButton
{
public:
    BarButton(QString icon, const QString& label, bool danger, QWidget* parent)
        : QAbstractButton(parent), m_icon(std::move(icon)), m_danger(danger)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(ThemeController::current().text.bodySmall.font());
        return QSize(std::max(64, metrics.horizontalAdvance(text()) + 24), 24 + 2 + metrics.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Theme theme = ThemeController::current();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isEnabled() && (isDown() || underMouse() || hasFocus())) {
            QColor layer = theme.scheme.onSurface;
            layer.setAlphaF(isDown() ? 0.12f : 0.08f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(layer);
            painter.drawRoundedRect(QRectF(rect()).adjusted(4, 8, -4, -8), 16, 16);
        }
        QColor ink = m_danger ? theme.scheme.error : theme.scheme.onSurface;
        if (!isEnabled()) {
            ink = theme.scheme.onSurface;
            ink.setAlphaF(0.38f);
        }
        const QFont font = theme.text.bodySmall.font();
        const QFontMetrics metrics(font);
        const int block = 24 + 2 + metrics.height();
        const int top = (height() - block) / 2;
        painter.drawPixmap((width() - 24) / 2, top,
                           cachedIcon(m_icon, ink, 24, devicePixelRatioF()));
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRect(0, top + 26, width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                         metrics.elidedText(text(), Qt::ElideRight, width()));
    }
    void enterEvent(QEnterEvent* event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }

private:
    QString m_icon;
    bool m_danger;
};

/** @brief The bottom bar of selection mode: a hairline over the surface the page wears. */
class SelectionBar : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        const ColorScheme scheme = ThemeController::current().scheme;
        QPainter painter(this);
        painter.fillRect(rect(), scheme.surfaceContainer);
        painter.fillRect(QRect(0, 0, width(), 1), scheme.outlineVariant);
    }
};

/** @brief The grid's list view; its bottom margin is the outer space under the last row. */
class GridView : public QListView
{
public:
    explicit GridView(QWidget* parent) : QListView(parent) { setViewportMargins(0, 0, 0, FilerGridPage::kGap); }
};

void logThumbnailFailure(const QString& error)
{
    debugLog(QStringLiteral("media library thumbnail"), error);
}

} // namespace

/** @brief Thumbnails of the tiles: asked of the library for the tiles the page wants, decoded off the UI thread, kept in a bounded cache. */
class FilerGridPage::Thumbnails : public QObject
{
public:
    explicit Thumbnails(QObject* parent) : QObject(parent) { m_cache.setMaxCost(kPixmapBudget); }

    std::function<void(const QString& id)> onReady;

    const QPixmap* pixmap(const QString& id) const { return m_cache.object(id); }
    bool isBroken(const QString& id) const { return m_broken.contains(id); }

    // The items to show now, the most wanted first; anything wanted before
    // and not yet asked for is forgotten.
    void want(const QList<LibraryItem>& items, int side)
    {
        m_side = side;
        m_wanted.clear();
        for (const LibraryItem& item : items) {
            if (!m_cache.contains(item.id) && !m_broken.contains(item.id) && !m_running.contains(item.id))
                m_wanted.append(item);
        }
        pump();
    }

    // A list without these ids: their answers need not be remembered.
    void forgetBrokenExcept(const QSet<QString>& ids)
    {
        for (auto it = m_broken.begin(); it != m_broken.end();)
            it = ids.contains(*it) ? std::next(it) : m_broken.erase(it);
    }

private:
    void pump()
    {
        while (m_running.size() < kMaxRunning && !m_wanted.isEmpty()) {
            LibraryItem item = m_wanted.takeFirst();
            m_running.insert(item.id);
            fetch(std::move(item), m_side);
        }
    }

    QCoro::Task<void> fetch(LibraryItem item, int side)
    {
        QPointer<Thumbnails> self(this);
        const QString id = item.id;
        std::optional<QByteArray> bytes;
        try {
            auto asking = MediaLibrary::instance().thumbnail(std::move(item), kThumbnailSize);
            bytes = co_await std::move(asking);
        } catch (const std::exception& e) {
            logThumbnailFailure(QString::fromUtf8(e.what()));
        } catch (...) {
            logThumbnailFailure(QStringLiteral("unknown error"));
        }
        if (!self)
            co_return;
        QImage image;
        if (bytes && !bytes->isEmpty()) {
            const QByteArray data = *bytes;
            QFuture<QImage> decoding = QtConcurrent::run([data, side] { return decodeCovering(data, side); });
            image = co_await decoding;
            if (!self)
                co_return;
        }
        m_running.remove(id);
        if (image.isNull()) {
            m_broken.insert(id);
        } else {
            auto* pixmap = new QPixmap(QPixmap::fromImage(std::move(image)));
            const qsizetype cost = qsizetype(pixmap->width()) * pixmap->height() * 4;
            m_cache.insert(id, pixmap, cost);
        }
        if (onReady)
            onReady(id);
        pump();
    }

    QCache<QString, QPixmap> m_cache;
    QSet<QString> m_broken;
    QSet<QString> m_running;
    QList<LibraryItem> m_wanted;
    int m_side = kLargestTile;
};

/** @brief The page's list as rows of the grid, with the selection and the thumbnails each tile shows. */
class FilerGridPage::Model : public QAbstractListModel
{
public:
    Model(const FilerGridPage& page, QObject* parent) : QAbstractListModel(parent), m_page(page) {}

    const QList<LibraryItem>& items() const { return m_items; }

    // Takes the new list; removals alone are told as removals, so the view
    // keeps its place when an action takes tiles away.
    void setItems(QList<LibraryItem> items)
    {
        if (sameIds(items)) {
            m_items = std::move(items);
            if (!m_items.isEmpty())
                Q_EMIT dataChanged(index(0), index(m_items.size() - 1));
            return;
        }
        if (onlyRemovesFrom(items)) {
            for (int end = m_items.size() - 1; end >= 0;) {
                if (m_keep[end]) {
                    --end;
                    continue;
                }
                int first = end;
                while (first > 0 && !m_keep[first - 1])
                    --first;
                beginRemoveRows({}, first, end);
                m_items.remove(first, end - first + 1);
                endRemoveRows();
                end = first - 1;
            }
            m_items = std::move(items);
            reindex();
            if (!m_items.isEmpty())
                Q_EMIT dataChanged(index(0), index(m_items.size() - 1));
            return;
        }
        beginResetModel();
        m_items = std::move(items);
        reindex();
        endResetModel();
    }

    void thumbnailReady(const QString& id)
    {
        const int row = m_rows.value(id, -1);
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {ThumbnailRole, BrokenRole});
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_items.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        const LibraryItem& item = m_items[index.row()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
        case Qt::AccessibleTextRole:
            return item.name;
        case IdRole:
            return item.id;
        case VideoRole:
            return item.kind == CameraKind::video;
        case ThumbnailRole:
            if (const QPixmap* pixmap = m_page.m_thumbs->pixmap(item.id))
                return *pixmap;
            return {};
        case BrokenRole:
            return m_page.m_thumbs->isBroken(item.id);
        case SelectingRole:
            return m_page.m_selecting;
        case SelectedRole:
            return m_page.m_selected.contains(item.id);
        default:
            return {};
        }
    }

private:
    bool sameIds(const QList<LibraryItem>& next) const
    {
        if (next.size() != m_items.size())
            return false;
        for (qsizetype i = 0; i < next.size(); ++i) {
            if (next[i].id != m_items[i].id)
                return false;
        }
        return true;
    }

    // Whether `next` is the present list with some items taken out, in the
    // same order; marks in m_keep the rows that stay.
    bool onlyRemovesFrom(const QList<LibraryItem>& next)
    {
        if (next.size() >= m_items.size())
            return false;
        m_keep.assign(m_items.size(), false);
        qsizetype at = 0;
        for (qsizetype i = 0; i < m_items.size() && at < next.size(); ++i) {
            if (m_items[i].id == next[at].id) {
                m_keep[i] = true;
                ++at;
            }
        }
        return at == next.size();
    }

    void reindex()
    {
        m_rows.clear();
        m_rows.reserve(m_items.size());
        for (int row = 0; row < m_items.size(); ++row)
            m_rows.insert(m_items[row].id, row);
    }

    const FilerGridPage& m_page;
    QList<LibraryItem> m_items;
    QHash<QString, int> m_rows;
    std::vector<bool> m_keep;
};

/** @brief Paints a tile from what the model already has: thumbnail or its stand-in, video badge, selection mark. */
class FilerGridPage::Delegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    int tile() const { return m_tile; }
    void setTile(int tile) { m_tile = tile; }
    // A cell is the tile with the gap before it on the left and above; the
    // outer space after the last column and row is the view's.
    int cell() const { return m_tile + kGap; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(cell(), cell());
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const ColorScheme scheme = ThemeController::current().scheme;
        const qreal ratio = painter->device()->devicePixelRatioF();
        const QRect tile(option.rect.x() + kGap, option.rect.y() + kGap, m_tile, m_tile);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setClipRect(tile);

        const QVariant thumb = index.data(ThumbnailRole);
        if (thumb.isValid()) {
            const QPixmap pixmap = thumb.value<QPixmap>();
            // Cover the square: the middle of the picture, cut to the tile's shape.
            const qreal side = std::min(pixmap.width(), pixmap.height());
            const QRectF source((pixmap.width() - side) / 2.0, (pixmap.height() - side) / 2.0, side, side);
            painter->drawPixmap(QRectF(tile), pixmap, source);
        } else {
            painter->fillRect(tile, scheme.surfaceContainerHighest);
            if (index.data(BrokenRole).toBool()) {
                painter->drawPixmap(tile.center().x() - kBrokenIconSize / 2 + 1,
                                    tile.center().y() - kBrokenIconSize / 2 + 1,
                                    cachedIcon(QStringLiteral("broken_image"), scheme.onSurfaceVariant,
                                               kBrokenIconSize, ratio));
            }
        }

        if (index.data(VideoRole).toBool()) {
            const QPoint at(tile.right() + 1 - kGap - kVideoIconSize, tile.bottom() + 1 - kGap - kVideoIconSize);
            // A faint shadow keeps the white badge readable on light pictures.
            painter->drawPixmap(at + QPoint(0, 1),
                                cachedIcon(QStringLiteral("videocam"), QColor(0, 0, 0, 90), kVideoIconSize, ratio));
            painter->drawPixmap(at, cachedIcon(QStringLiteral("videocam"), Qt::white, kVideoIconSize, ratio));
        }

        if (index.data(SelectingRole).toBool())
            paintMark(painter, tile, index.data(SelectedRole).toBool(), scheme, ratio);

        if (option.state & QStyle::State_HasFocus && option.state & QStyle::State_KeyboardFocusChange) {
            QPen pen(scheme.primary, 2);
            painter->setPen(pen);
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(QRectF(tile).adjusted(1, 1, -1, -1));
        }
        painter->restore();
    }

private:
    // `_SelectMark`: a chosen tile is dimmed and carries a filled check; the
    // others an empty white ring; both over a soft shadow.
    static void paintMark(QPainter* painter, const QRect& tile, bool selected, const ColorScheme& scheme,
                          qreal ratio)
    {
        if (selected)
            painter->fillRect(tile, QColor(0, 0, 0, qRound(0.38 * 255)));
        const QRectF icon(tile.x() + kGap, tile.y() + kGap, kMarkSize, kMarkSize);
        const QPointF centre = icon.center();
        // The symbol's circle is 20 of its 24; the shadow is that circle blurred by 4.
        const qreal radius = 10;
        QRadialGradient shadow(centre, radius + 4);
        shadow.setColorAt(0, QColor(0, 0, 0, qRound(0.54 * 255)));
        shadow.setColorAt(radius / (radius + 4), QColor(0, 0, 0, qRound(0.54 * 255 / 2)));
        shadow.setColorAt(1, QColor(0, 0, 0, 0));
        painter->setPen(Qt::NoPen);
        painter->setBrush(shadow);
        painter->drawEllipse(centre, radius + 4, radius + 4);
        if (selected) {
            painter->setBrush(scheme.primary);
            painter->drawEllipse(centre, radius, radius);
            const int check = 16;
            painter->drawPixmap(QPointF(centre.x() - check / 2.0, centre.y() - check / 2.0),
                                cachedIcon(QStringLiteral("check"), scheme.onPrimary, check, ratio));
        } else {
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(Qt::white, 2));
            painter->drawEllipse(centre, radius - 1, radius - 1);
        }
    }

    int m_tile = 176;
};

FilerGridPage::FilerGridPage(QString title, Provider items, PhotoFiler& filer, bool filedView, QWidget* parent)
    : QWidget(parent),
      m_title(std::move(title)),
      m_items(std::move(items)),
      m_filer(filer),
      m_filedView(filedView),
      m_bar(new NorvoAppBar(m_title, this)),
      m_middle(new ElidedLabel(this)),
      m_body(new QStackedWidget(this)),
      m_empty(new QLabel(tr("Nothing here."), m_body)),
      m_grid(new GridView(m_body)),
      m_thumbs(new Thumbnails(this)),
      m_thumbTimer(new QTimer(this)),
      m_selectionBar(new SelectionBar(this)),
      m_size(new QLabel(m_selectionBar)),
      m_holdTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("filerGridPage"));
    m_model = new Model(*this, this);
    m_delegate = new Delegate(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_selectionBar);

    m_middle->setObjectName(QStringLiteral("filerGridCount"));
    m_middle->setProperty("norvoText", QStringLiteral("titleMedium"));
    m_bar->setMiddle(m_middle);

    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("norvoText", QStringLiteral("bodyLarge"));

    // One view over a model with equal cells, painted by a delegate: ten
    // thousand items scroll as smoothly as ten.
    m_grid->setObjectName(QStringLiteral("filerGrid"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(m_delegate);
    m_grid->setViewMode(QListView::ListMode);
    m_grid->setFlow(QListView::LeftToRight);
    m_grid->setWrapping(true);
    m_grid->setResizeMode(QListView::Adjust);
    m_grid->setMovement(QListView::Static);
    m_grid->setUniformItemSizes(true);
    m_grid->setSpacing(0);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->viewport()->setCursor(Qt::PointingHandCursor);
    // The bar is always there, so the columns never change when it would appear.
    m_grid->setVerticalScrollBar(new AlwaysScrollbar(Qt::Vertical, m_grid));
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_grid);

    // Selection bar: the size, then the buttons sharing the rest.
    m_selectionBar->setObjectName(QStringLiteral("filerSelectionBar"));
    m_selectionBar->setFixedHeight(kSelectionBarHeight);
    auto* row = new QHBoxLayout(m_selectionBar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_size->setObjectName(QStringLiteral("filerSelectionSize"));
    m_size->setContentsMargins(12, 0, 12, 0);
    m_size->setProperty("norvoText", QStringLiteral("bodySmall"));
    row->addWidget(m_size);
    if (m_filedView) {
        m_unfileButton = new BarButton(QStringLiteral("inbox"), tr("Unfile"), false, m_selectionBar);
        connect(m_unfileButton, &QAbstractButton::clicked, this, &FilerGridPage::unfileChosen);
        row->addWidget(m_unfileButton, 1);
    } else {
        m_fileButton = new BarButton(QStringLiteral("check_circle"), tr("File"), false, m_selectionBar);
        connect(m_fileButton, &QAbstractButton::clicked, this, &FilerGridPage::fileChosen);
        row->addWidget(m_fileButton, 1);
    }
    m_deleteButton = new BarButton(QStringLiteral("delete"), tr("Delete"), true, m_selectionBar);
    connect(m_deleteButton, &QAbstractButton::clicked, this, &FilerGridPage::deleteChosen);
    row->addWidget(m_deleteButton, 1);

    m_thumbs->onReady = [this](const QString& id) { m_model->thumbnailReady(id); };
    // Scrolling and resizing come in bursts; the visible tiles are worked out once per burst.
    m_thumbTimer->setSingleShot(true);
    m_thumbTimer->setInterval(15);
    connect(m_thumbTimer, &QTimer::timeout, this, &FilerGridPage::wantVisibleThumbnails);
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &FilerGridPage::scheduleThumbnails);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &FilerGridPage::scheduleThumbnails);
    connect(m_model, &QAbstractItemModel::modelReset, this, &FilerGridPage::scheduleThumbnails);

    m_holdTimer->setSingleShot(true);
    m_holdTimer->setInterval(kLongPressMs);
    connect(m_holdTimer, &QTimer::timeout, this, [this] {
        // The list may have changed under the finger: the press belongs to its item, not its place.
        const QList<LibraryItem>& items = m_model->items();
        if (m_selecting || m_pressRow < 0 || m_pressRow >= items.size() || items[m_pressRow].id != m_pressId)
            return;
        m_held = true;
        start(items[m_pressRow]);
    });

    connect(&m_filer, &PhotoFiler::changed, this, &FilerGridPage::reload);
    if (auto* controller = ThemeController::active())
        connect(controller, &ThemeController::changed, this, &FilerGridPage::applyTheme);
    applyTheme();
    reload();
}

FilerGridPage::~FilerGridPage() = default;

QString FilerGridPage::sizeText(qint64 bytes)
{
    constexpr qint64 kMega = 1048576;
    if (bytes >= kMega)
        return QString::number(double(bytes) / kMega, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / 1024, 'f', 0) + QStringLiteral(" KB");
}

std::vector<NorvoMenuItem> FilerGridPage::menuItems(bool filedView)
{
    std::vector<NorvoMenuItem> items;
    items.push_back({QStringLiteral("zoom_in"), QColor(0xFF1E88E5), tr("View"), tr("Zoom in, and Edit"),
                     QStringLiteral("view"), false});
    if (filedView)
        items.push_back({QStringLiteral("inbox"), QColor(0xFF546E7A), tr("Back to Unfiled"), std::nullopt,
                         QStringLiteral("unfile"), false});
    else
        items.push_back({QStringLiteral("check_circle"), QColor(0xFF2E7D32), tr("File"), tr("Kept where it is"),
                         QStringLiteral("file"), false});
    items.push_back({QStringLiteral("delete"), QColor(0xFFD32F2F), tr("Delete"), tr("Into Trash, for a week"),
                     QStringLiteral("delete"), true});
    return items;
}

QString FilerGridPage::barText() const
{
    return m_middle->text();
}

void FilerGridPage::reload()
{
    m_list = m_items ? m_items() : QList<LibraryItem>();
    QSet<QString> ids;
    ids.reserve(m_list.size());
    for (const LibraryItem& item : m_list)
        ids.insert(item.id);
    m_thumbs->forgetBrokenExcept(ids);
    m_model->setItems(m_list);
    m_body->setCurrentWidget(m_list.isEmpty() ? static_cast<QWidget*>(m_empty) : m_grid);
    refreshBar();
    refreshSelectionBar();
    scheduleThumbnails();
}

void FilerGridPage::redraw()
{
    // The provider is asked again on every change the user sees, so a list
    // that moved meanwhile is the one the bar counts and the actions use;
    // taking it tells the view that every tile (and so its mark) changed.
    reload();
}

void FilerGridPage::refreshBar()
{
    m_middle->setText(m_selecting ? QString::number(m_selected.size()) + tr(" selected")
                                  : QString(m_title + QStringLiteral(" (") + QString::number(m_list.size()) +
                                            QStringLiteral(")")));
    m_middle->setToolTip(m_middle->text());

    if (m_selecting && !m_bar->leading()) {
        QToolButton* done = NorvoAppBar::iconButton(QStringLiteral("close"), tr("Done"), m_bar);
        connect(done, &QToolButton::clicked, this, &FilerGridPage::doneSelecting);
        m_bar->setLeading(done);
    } else if (!m_selecting && m_bar->leading()) {
        // The bar lets the button go later; it must not show until then.
        m_bar->leading()->hide();
        m_bar->setLeading(nullptr);
    }

    const QStringList wanted = [&] {
        QStringList labels;
        if (m_selecting) {
            labels << tr("Select all");
        } else if (!m_list.isEmpty()) {
            if (!m_filedView)
                labels << tr("One at a time");
            labels << tr("Select");
        }
        return labels;
    }();
    if (wanted == m_barActions)
        return;
    m_barActions = wanted;
    m_bar->clearActions();
    for (const QString& label : wanted) {
        if (label == tr("Select all"))
            m_bar->addBarAction({QStringLiteral("select_all"), label, [this] { selectAll(); }});
        else if (label == tr("One at a time"))
            m_bar->addBarAction({QStringLiteral("swipe"), label, [this] { toCards(); }});
        else
            m_bar->addBarAction({QStringLiteral("checklist"), label, [this] {
                                     m_selecting = true;
                                     redraw();
                                 }});
    }
}

void FilerGridPage::refreshSelectionBar()
{
    m_selectionBar->setVisible(m_selecting);
    const bool any = !m_selected.isEmpty();
    qint64 total = 0;
    for (const LibraryItem& item : chosen())
        total += item.size;
    m_size->setText(any ? sizeText(total) : QString());
    m_size->setVisible(any);
    for (QAbstractButton* button : {m_fileButton, m_unfileButton, m_deleteButton}) {
        if (button)
            button->setEnabled(any);
    }
}

QList<LibraryItem> FilerGridPage::chosen() const
{
    QList<LibraryItem> result;
    if (m_selected.isEmpty())
        return result;
    for (const LibraryItem& item : m_list) {
        if (m_selected.contains(item.id))
            result.append(item);
    }
    return result;
}

void FilerGridPage::start(const LibraryItem& item)
{
    m_selecting = true;
    m_selected.insert(item.id);
    redraw();
}

void FilerGridPage::toggle(const LibraryItem& item)
{
    if (!m_selected.remove(item.id))
        m_selected.insert(item.id);
    if (m_selected.isEmpty())
        m_selecting = false;
    redraw();
}

void FilerGridPage::selectAll()
{
    m_selected.clear();
    for (const LibraryItem& item : m_list)
        m_selected.insert(item.id);
    redraw();
}

void FilerGridPage::doneSelecting()
{
    m_selecting = false;
    m_selected.clear();
    redraw();
}

void FilerGridPage::fileChosen()
{
    const QList<LibraryItem> items = chosen();
    if (items.isEmpty())
        return;
    m_filer.fileAll(items);
    doneSelecting();
}

void FilerGridPage::unfileChosen()
{
    const QList<LibraryItem> items = chosen();
    if (!items.isEmpty())
        m_filer.unfileAll(items);
    doneSelecting();
}

void FilerGridPage::deleteChosen()
{
    const QList<LibraryItem> items = chosen();
    if (!items.isEmpty())
        m_filer.deleteAll(items);
    doneSelecting();
}

void FilerGridPage::toCards()
{
    Navigator* navigator = Navigator::of(this);
    Route* route = Route::of(this);
    if (!navigator || !route)
        return;
    const QString title = m_title;
    const Provider items = m_items;
    PhotoFiler* filer = &m_filer;
    const bool filedView = m_filedView;
    Route::Builder builder = [title, items, filer, filedView] {
        return new PhotoFilerPage(title, items, *filer, false, filedView);
    };
    // Replaced, not pushed: back from the cards goes where back from the grid went.
    navigator->replace(route, std::make_unique<Route>(Route::Kind::page, std::move(builder),
                                                      Route::Settings{QStringLiteral("photoFiler"), {}}));
}

void FilerGridPage::tileTapped(int row)
{
    if (row < 0 || row >= m_model->items().size())
        return;
    const LibraryItem item = m_model->items()[row];
    if (m_selecting) {
        toggle(item);
        return;
    }
    auto guarded = [](QCoro::Task<void> task) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (const std::exception& e) {
            debugLog(QStringLiteral("photo filer"), QString::fromUtf8(e.what()));
        }
    };
    guarded(tapped(item));
}

QCoro::Task<void> FilerGridPage::tapped(LibraryItem item)
{
    QPointer<FilerGridPage> self(this);
    auto asking = showNorvoMenuSheet(this, menuItems(m_filedView), item.name);
    const QVariant chosen = co_await std::move(asking);
    if (!self || !chosen.isValid())
        co_return;
    const QString value = chosen.toString();
    if (value == QLatin1String("view")) {
        auto viewing = FilerViewerPage::open(this, item, m_filer);
        co_await std::move(viewing);
    } else if (value == QLatin1String("file")) {
        m_filer.file(item);
    } else if (value == QLatin1String("unfile")) {
        m_filer.unfile(item);
    } else if (value == QLatin1String("delete")) {
        m_filer.deleteItem(item);
    }
}

void FilerGridPage::relayoutGrid()
{
    const int inner = std::max(1, m_grid->viewport()->width() - 2 * kGap);
    const int columns = std::max(1, (inner + kColumnStep - 1) / kColumnStep);
    // Whole pixels: what the columns cannot share evenly stays at the right edge.
    const int tile = std::max(1, (inner - (columns - 1) * kGap) / columns);
    if (tile == m_delegate->tile() && m_grid->gridSize().width() == tile + kGap)
        return;
    m_delegate->setTile(tile);
    m_grid->setGridSize(QSize(tile + kGap, tile + kGap));
}

void FilerGridPage::scheduleThumbnails()
{
    if (!m_thumbTimer->isActive())
        m_thumbTimer->start();
}

void FilerGridPage::wantVisibleThumbnails()
{
    const QList<LibraryItem>& items = m_model->items();
    if (items.isEmpty() || !m_grid->isVisible()) {
        m_thumbs->want({}, 0);
        return;
    }
    const int cell = m_delegate->cell();
    const int columns = std::max(1, (m_grid->viewport()->width() - kGap) / cell);
    const int top = m_grid->verticalScrollBar()->value();
    const int firstRow = top / cell;
    const int lastRow = (top + m_grid->viewport()->height()) / cell;
    const int rows = static_cast<int>((items.size() + columns - 1) / columns);
    QList<LibraryItem> wanted;
    auto addRow = [&](int row) {
        if (row < 0 || row >= rows)
            return;
        const int end = std::min<int>(items.size(), (row + 1) * columns);
        for (int i = row * columns; i < end; ++i)
            wanted.append(items[i]);
    };
    // What shows first, then one row either side so a slow scroll finds them ready.
    for (int row = firstRow; row <= lastRow; ++row)
        addRow(row);
    addRow(lastRow + 1);
    addRow(firstRow - 1);
    const int side = static_cast<int>(std::ceil(kLargestTile * m_grid->devicePixelRatioF()));
    m_thumbs->want(wanted, std::min(side, kThumbnailSize));
}

bool FilerGridPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            // A taller grid shows more rows even when the tiles keep their size.
            relayoutGrid();
            scheduleThumbnails();
            break;
        case QEvent::Show:
            scheduleThumbnails();
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            m_pressRow = index.isValid() ? index.row() : -1;
            m_pressId = index.data(IdRole).toString();
            m_pressAt = mouse->position().toPoint();
            m_held = false;
            if (m_pressRow >= 0 && !m_selecting)
                m_holdTimer->start();
            if (index.isValid())
                m_grid->setCurrentIndex(index);
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A press that wanders is a drag, never a long press or a tap.
            if (m_pressRow >= 0 &&
                (mouse->position().toPoint() - m_pressAt).manhattanLength() > QApplication::startDragDistance()) {
                m_holdTimer->stop();
                m_pressRow = -1;
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton)
                break;
            m_holdTimer->stop();
            const int row = m_pressRow;
            const bool held = m_held;
            m_pressRow = -1;
            m_held = false;
            const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
            if (!held && row >= 0 && index.isValid() && index.data(IdRole).toString() == m_pressId)
                tileTapped(index.row());
            return true;
        }
        case QEvent::MouseButtonDblClick:
            // A quick second click is a second tap, handled by its press and release.
            return true;
        default:
            break;
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid() &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            tileTapped(current.row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilerGridPage::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyTheme();
}

void FilerGridPage::applyTheme()
{
    const Theme theme = ThemeController::current();
    QPalette ink = m_size->palette();
    ink.setColor(QPalette::WindowText, theme.scheme.onSurfaceVariant);
    m_size->setPalette(ink);
    m_grid->viewport()->update();
    m_selectionBar->update();
}

} // namespace norvo
