#include "norvo_files/ui/files_view.h"

#include <algorithm>
#include <exception>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <QCoroFuture>

#include "norvo_files/services/files_settings.h"
#include "norvo_files/services/folder_sizing.h"
#include "norvo_files/ui/file_actions.h"
#include "norvo_files/ui/file_row_delegate.h"
#include "norvo_files/ui/file_search.h"
#include "norvo_files/ui/files_model.h"
#include "norvo_files/ui/files_panes.h"
#include "norvo_files/ui/folder_tree.h"
#include "norvo_trash/services/trash.h"
#include "norvo_trash/services/trash_paths.h"
#include "norvo_ui/controls/always_scrollbar.h"
#include "norvo_ui/controls/no_scrollbars.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/controls/norvo_filter_chip.h"
#include "norvo_ui/controls/norvo_pane_divider.h"
#include "norvo_ui/controls/norvo_toggle_chip.h"
#include "norvo_ui/controls/norvo_tool_button.h"
#include "norvo_ui/controls/text_size.h"
#include "norvo_ui/dialogs/norvo_menu.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/debug_log.h"
#include "platform/preferences.h"

namespace norvo {

namespace {

constexpr int kLongPressMs = 500;

void logError(const char* prefix, const std::exception& e)
{
    debugLog(QString::fromLatin1(prefix), QString::fromUtf8(e.what()));
}

// Work that nobody waits for: its failures end in the log.
void detach(QCoro::Task<void> task, const char* prefix)
{
    auto guarded = [](QCoro::Task<void> t, const char* p) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
        } catch (const std::exception& e) {
            logError(p, e);
        }
    };
    guarded(std::move(task), prefix);
}

bool sameFolder(const QString& a, const QString& b)
{
    // Case and slash kind ignored, as a root's label stands for every spelling of it.
    return TrashPaths::inside(a, b, PathStyle::windows) && TrashPaths::inside(b, a, PathStyle::windows);
}

/** The header's title: bold, one line, cut with an ellipsis when narrow. */
class ElidedLabel : public QLabel
{
public:
    using QLabel::QLabel;
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }
    QSize sizeHint() const override { return {0, QLabel::sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

/** The rows' list: every row as wide as the widest name needs, at least as wide as the view. */
class RowsList : public QListView
{
public:
    RowsList(FileRowDelegate* delegate, const int& rowsWidth, QWidget* parent)
        : QListView(parent), m_delegate(delegate), m_rowsWidth(rowsWidth)
    {
    }
    void relayout()
    {
        m_delegate->setRowWidth(std::max(viewport()->width(), m_rowsWidth));
        scheduleDelayedItemsLayout();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QListView::resizeEvent(event);
        relayout();
    }

private:
    FileRowDelegate* m_delegate;
    const int& m_rowsWidth;
};

/** A hairline in the theme's outline-variant colour between the chrome and the rows. */
class ThinLine : public QWidget
{
public:
    explicit ThinLine(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), ThemeController::current().scheme.outlineVariant);
    }
};

/** Places the left pane, the divider and the listing side by side at the widths the view decides. */
class PanesBox : public QWidget
{
public:
    std::function<void()> onResize;
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (onResize)
            onResize();
    }
};

} // namespace

FilesView::FilesView(bool showTree, QWidget* parent)
    : QWidget(parent),
      m_showTree(showTree),
      m_sizing(new FolderSizing(this)),
      m_model(new FilesModel(*m_sizing, this))
{
    m_actions = new FileActions(*this);
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(FileSearch::kDebounceMs);
    // A coarse timer may fire 5% early: the wait after the last key is a promise.
    m_searchTimer->setTimerType(Qt::PreciseTimer);
    connect(m_searchTimer, &QTimer::timeout, this, [this] { detach(search(FileSearch::needleOf(m_query)), "files search"); });
    connect(m_actions, &FileActions::changed, this, [this] { refreshChrome(); });
    setObjectName(QStringLiteral("filesView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto* waiting = new QWidget(m_pages);
    auto* waitingLayout = new QVBoxLayout(waiting);
    waitingLayout->addWidget(new NorvoBusyDot(waiting), 0, Qt::AlignCenter);
    m_pages->addWidget(waiting);
    m_pages->addWidget(buildAccess());
    m_main = buildMain();
    m_pages->addWidget(m_main);

    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(kLongPressMs);
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressRow < 0)
            return;
        m_longPressed = true;
        m_model->toggleTick(m_pressRow);
    });

    // Alt+Up opens the parent; the shortcut is off whenever there is no
    // parent to open, so the key then reaches whoever else wants it.
    m_upKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Up), this);
    m_upKey->setContext(Qt::WindowShortcut);
    connect(m_upKey, &QShortcut::activated, this, &FilesView::goUp);

    connect(m_sizing, &FolderSizing::changed, m_model, &FilesModel::sizesChanged);
    connect(m_sizing, &FolderSizing::rearrange, this, &FilesView::rearrange);
    connect(m_model, &FilesModel::tickedChanged, this, &FilesView::refreshChrome);
    connect(&FilesSettings::instance(), &FilesSettings::changed, this, [this] {
        m_treeState.children.clear();
        detach(reload(), "files");
    });
    if (ThemeController* theme = ThemeController::active())
        connect(theme, &ThemeController::changed, this, &FilesView::refreshIcons);

    showPage();
    refreshSortChip();
    refreshChrome();
    detach(start(), "files");
}

FilesView::~FilesView()
{
    // A walk still running on another thread stops at its next entry.
    ++*m_searchPass;
}

// ------------------------------------------------------------------ building

QWidget* FilesView::buildAccess()
{
    auto* page = new QWidget(this);
    auto* column = new QVBoxLayout(page);
    column->addStretch(1);
    auto* icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("filesAccessIcon"));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto* text = new QLabel(QStringLiteral("To show every folder on this phone, Norvo Palen needs "
                                           "\"All files access\". It is switched on in Android settings."),
                            page);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* allow = new QPushButton(QStringLiteral("Allow all files"), page);
    allow->setObjectName(QStringLiteral("filesAllow"));
    column->addWidget(allow, 0, Qt::AlignCenter);
    column->addStretch(1);
    connect(allow, &QPushButton::clicked, this, [this] {
        auto askThenStart = [](QPointer<FilesView> self) -> QCoro::Task<void> {
            co_await FileBrowser::ask();
            if (self)
                co_await self->start();
        };
        detach(askThenStart(QPointer<FilesView>(this)), "files");
    });
    return page;
}

QWidget* FilesView::buildMain()
{
    auto* box = new PanesBox(this);

    m_chip = new NorvoToggleChip(QStringLiteral("Left Pane"), QStringLiteral("vertical_split"), m_showTree, box);
    m_chip->setObjectName(QStringLiteral("filesLeftPaneChip"));
    connect(m_chip, &NorvoToggleChip::toggleRequested, this, &FilesView::showTreeRequested);

    m_left = new QWidget(box);
    m_left->setObjectName(QStringLiteral("filesLeftPane"));
    auto* leftColumn = new QVBoxLayout(m_left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    leftColumn->setSpacing(0);
    m_leftChipSlot = new QWidget(m_left);
    auto* leftChipRow = new QHBoxLayout(m_leftChipSlot);
    leftChipRow->setContentsMargins(4, 4, 4, 4);
    leftColumn->addWidget(m_leftChipSlot);
    m_tree = new FolderTree(m_treeState, m_left);
    leftColumn->addWidget(m_tree, 1);
    connect(m_tree, &FolderTree::selectRequested, this, [this](const QString& path) { detach(open(path), "files"); });

    m_divider = new NorvoPaneDivider(box);
    m_divider->setObjectName(QStringLiteral("filesDivider"));
    connect(m_divider, &NorvoPaneDivider::dragged, this, [this](qreal dx) {
        m_treeShare = FilesPanes::draggedShare(m_main->width(), treeWidth(), dx);
        layoutPanes();
    });
    connect(m_divider, &NorvoPaneDivider::dragEnded, this, [this] {
        if (m_treeShare)
            Preferences::instance().setDouble(QString::fromLatin1(FilesPanes::kTreeShareKey), *m_treeShare);
    });

    m_right = new QWidget(box);
    auto* column = new QVBoxLayout(m_right);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addWidget(buildToolbar());

    m_ticked = new QLabel(m_right);
    m_ticked->setObjectName(QStringLiteral("filesTicked"));
    m_ticked->setContentsMargins(16, 2, 16, 2);
    column->addWidget(m_ticked);

    m_progress = new QProgressBar(m_right);
    m_progress->setObjectName(QStringLiteral("filesProgress"));
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(4);
    column->addWidget(m_progress);

    m_busyBar = new QProgressBar(m_right);
    m_busyBar->setObjectName(QStringLiteral("filesBusyBar"));
    m_busyBar->setRange(0, 0);
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedHeight(4);
    column->addWidget(m_busyBar);
    m_busyText = new QLabel(m_right);
    m_busyText->setObjectName(QStringLiteral("filesBusy"));
    m_busyText->setContentsMargins(16, 2, 16, 2);
    column->addWidget(m_busyText);
    m_caption = new QLabel(m_right);
    m_caption->setObjectName(QStringLiteral("filesSearchCaption"));
    m_caption->setContentsMargins(16, 2, 16, 2);
    column->addWidget(m_caption);

    column->addWidget(new ThinLine(m_right));

    m_rowsOrEmpty = new QStackedWidget(m_right);
    m_delegate = new FileRowDelegate(this);
    auto* list = new RowsList(m_delegate, m_rowsWidth, nullptr);
    m_list = list;
    m_list->setObjectName(QStringLiteral("filesList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollBar(new AlwaysScrollbar(Qt::Vertical, m_list));
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBar(new AlwaysScrollbar(Qt::Horizontal, m_list));
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->viewport()->installEventFilter(this);
    m_rowsOrEmpty->addWidget(new NoScrollbars(m_list, m_rowsOrEmpty));
    m_empty = new QLabel(QStringLiteral("Nothing in this folder."), m_rowsOrEmpty);
    m_empty->setObjectName(QStringLiteral("filesEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_rowsOrEmpty->addWidget(m_empty);
    column->addWidget(m_rowsOrEmpty, 1);

    box->onResize = [this] { layoutPanes(); };
    return box;
}

QWidget* FilesView::buildHeader()
{
    auto* header = new QWidget(m_right);
    header->setObjectName(QStringLiteral("filesHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(4);
    m_headerChipSlot = new QWidget(header);
    auto* chipRow = new QHBoxLayout(m_headerChipSlot);
    chipRow->setContentsMargins(0, 0, 4, 0);
    row->addWidget(m_headerChipSlot);

    m_up = new QToolButton(header);
    m_up->setObjectName(QStringLiteral("filesUp"));
    m_up->setToolTip(QStringLiteral("Up a folder"));
    m_up->setAccessibleName(QStringLiteral("Up a folder"));
    m_up->setAutoRaise(true);
    m_up->setIconSize(QSize(24, 24));
    m_up->setFixedSize(40, 40);
    connect(m_up, &QToolButton::clicked, this, &FilesView::goUp);
    row->addWidget(m_up);

    m_title = new ElidedLabel(header);
    m_title->setObjectName(QStringLiteral("filesTitle"));
    QFont bold = ThemeController::current().text.titleMedium.font();
    bold.setWeight(QFont::Bold);
    m_title->setFont(bold);
    row->addWidget(m_title, 1);

    m_sortChip = new NorvoFilterChip(QStringLiteral("arrow_upward"), QString(), header);
    m_sortChip->setObjectName(QStringLiteral("filesSortChip"));
    m_sortChip->setToolTip(QStringLiteral("Sort by"));
    connect(m_sortChip, &NorvoFilterChip::clicked, this, &FilesView::chooseSort);
    row->addWidget(m_sortChip);
    return header;
}

QWidget* FilesView::buildToolbar()
{
    auto* scroller = new QScrollArea(m_right);
    scroller->setObjectName(QStringLiteral("filesToolbar"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setHorizontalScrollBar(new AlwaysScrollbar(Qt::Horizontal, scroller));
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidgetResizable(true);
    auto* strip = new QWidget(scroller);
    strip->setObjectName(QStringLiteral("filesToolStrip"));
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(2);
    auto add = [&](const char* icon, const char* label, const char* tip = nullptr) {
        auto* b = new NorvoToolButton(QString::fromLatin1(icon), QString::fromUtf8(label),
                                      tip ? QString::fromUtf8(tip) : QString(), strip);
        row->addWidget(b);
        m_tools.append(b);
        return b;
    };
    m_info = add("info", "Info", "Information about the ticked item");
    m_undo = add("undo", "Undo", "Undo the last change");
    m_tickAll = add("check_box_outline_blank", "Tick all", "Tick everything in this folder");
    m_untickAll = add("check_box", "Untick all", "Untick everything");
    m_newFolder = add("create_new_folder", "New folder", "Make a folder here");
    m_newFile = add("note_add", "New file", "Make an empty file here");
    m_copyTo = add("copy_all", "Copy to", "Copy the ticked items to another folder");
    m_moveTo = add("drive_file_move", "Move to", "Move the ticked items to another folder");
    m_share = add("share", "Share", "Share the ticked files");
    m_rename = add("drive_file_rename_outline", "Rename", "Rename the ticked item");
    m_delete = add("delete", "Delete", "Delete (to the Trash for a week)");
    m_refresh = add("refresh", "Refresh", "Read this folder again");
    row->addStretch(1);
    scroller->setWidget(strip);
    scroller->setFixedHeight(strip->sizeHint().height() + AlwaysScrollbar::kHorizontalRoom);

    connect(m_tickAll, &NorvoToolButton::clicked, this, &FilesView::tickAll);
    connect(m_untickAll, &NorvoToolButton::clicked, this, [this] { m_model->setTicked({}); });
    connect(m_refresh, &NorvoToolButton::clicked, this, [this] { detach(reload(), "files"); });
    connect(m_info, &NorvoToolButton::clicked, this, [this] { detach(m_actions->info(), "files"); });
    connect(m_undo, &NorvoToolButton::clicked, this, [this] { detach(m_actions->undoLast(), "files"); });
    connect(m_newFolder, &NorvoToolButton::clicked, this, [this] { detach(m_actions->newFolder(), "files"); });
    connect(m_newFile, &NorvoToolButton::clicked, this, [this] { detach(m_actions->newFile(), "files"); });
    connect(m_copyTo, &NorvoToolButton::clicked, this, [this] { detach(m_actions->copyOrMove(false), "files"); });
    connect(m_moveTo, &NorvoToolButton::clicked, this, [this] { detach(m_actions->copyOrMove(true), "files"); });
    connect(m_share, &NorvoToolButton::clicked, this, [this] { detach(m_actions->share(), "files"); });
    connect(m_rename, &NorvoToolButton::clicked, this, [this] { detach(m_actions->rename(), "files"); });
    connect(m_delete, &NorvoToolButton::clicked, this, [this] { detach(m_actions->deleteTicked(), "files"); });
    return scroller;
}

// ------------------------------------------------------------------- showing

void FilesView::showPage()
{
    if (!m_allowed)
        m_pages->setCurrentIndex(0);
    else
        m_pages->setCurrentWidget(*m_allowed ? m_main : m_pages->widget(1));
    placeChip();
    refreshIcons();
}

void FilesView::placeChip()
{
    QWidget* slot = m_showTree ? m_leftChipSlot : m_headerChipSlot;
    if (m_chip->parentWidget() != slot) {
        m_chip->setParent(slot);
        slot->layout()->addWidget(m_chip);
        m_chip->show();
    }
    m_headerChipSlot->setVisible(!m_showTree);
    m_chip->setOn(m_showTree);
    layoutPanes();
}

int FilesView::treeWidth() const
{
    return FilesPanes::treeWidth(m_main->width(), m_treeShare);
}

void FilesView::layoutPanes()
{
    const QRect all = m_main->rect();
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
    m_right->setGeometry(rightLeft, 0, std::max(0, all.width() - rightLeft), all.height());
}

void FilesView::setShowTree(bool show)
{
    m_showTree = show;
    placeChip();
}

bool FilesView::canGoUp() const
{
    if (m_folder.isEmpty())
        return false;
    for (const FileRoot& root : m_roots)
        if (TrashPaths::inside(root.path, m_folder))
            return false;
    return true;
}

QString FilesView::title() const
{
    for (const FileRoot& root : m_roots)
        if (sameFolder(root.path, m_folder))
            return root.label;
    return m_folder.isEmpty() ? QString() : TrashPaths::nameOf(m_folder);
}

void FilesView::refreshChrome()
{
    const qsizetype n = m_model->ticked().size();
    const bool idle = !m_actions->busy();
    const bool open = !m_folder.isEmpty();
    const bool rows = m_model->rowCount() > 0;
    const bool all = m_model->allTicked();

    m_up->setEnabled(canGoUp());
    m_upKey->setEnabled(canGoUp());
    m_title->setText(title());

    m_info->setEnabled(n == 1 && idle);
    m_undo->setEnabled(m_actions->canUndo());
    m_tickAll->setVisible(!all);
    m_untickAll->setVisible(all);
    m_tickAll->setEnabled(rows);
    m_untickAll->setEnabled(rows);
    m_newFolder->setEnabled(open);
    m_newFile->setEnabled(open);
    m_copyTo->setEnabled(n > 0 && idle);
    m_moveTo->setEnabled(n > 0 && idle);
    m_share->setEnabled(n > 0);
    m_rename->setEnabled(n == 1 && idle);
    m_delete->setEnabled(n > 0 && idle);
    m_refresh->setEnabled(true);

    m_ticked->setVisible(n > 0);
    m_ticked->setText(QString::number(n) + QStringLiteral(" ticked"));
    m_progress->setVisible(m_loading || m_searching);
    m_busyBar->setVisible(m_actions->busy().has_value());
    m_busyText->setVisible(m_actions->busy().has_value());
    m_busyText->setText(m_actions->busy().value_or(QString()));
    m_caption->setVisible(m_foundShown && !m_searching);
    m_caption->setText(m_foundShown && !m_searching ? FileSearch::caption(m_model->rowCount()) : QString());
    m_empty->setText(!m_foundShown  ? QStringLiteral("Nothing in this folder.")
                     : m_searching ? QStringLiteral("Searching…")
                                   : QStringLiteral("Nothing found."));
    m_rowsOrEmpty->setCurrentIndex(!rows && !m_loading ? 1 : 0);
}

void FilesView::refreshSortChip()
{
    m_sortChip->setIconName(m_sort.descending ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward"));
    m_sortChip->setLabel(FilesSort::chipLabel(m_sort.by));
}

void FilesView::refreshIcons()
{
    const Theme theme = ThemeController::current();
    m_up->setIcon(IconFont::icon(QStringLiteral("arrow_upward"), theme.scheme.onSurface, 24));
    QPalette tickedPalette = m_ticked->palette();
    tickedPalette.setColor(QPalette::WindowText, theme.scheme.primary);
    m_ticked->setPalette(tickedPalette);
    if (auto* icon = findChild<QLabel*>(QStringLiteral("filesAccessIcon")))
        icon->setPixmap(IconFont::pixmap(QStringLiteral("folder_open"), theme.scheme.primary, 72, devicePixelRatioF()));
    m_list->viewport()->update();
    m_tree->viewport()->update();
}

void FilesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshIcons();
}

void FilesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_sizing->setOnScreen(true);
}

void FilesView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_sizing->setOnScreen(false);
}

void FilesView::measureRows()
{
    const QList<FileRow>& rows = m_model->rows();
    const auto key = std::make_tuple(m_folder, rows.size(), rows.isEmpty() ? QString() : rows.last().path());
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
    static_cast<RowsList*>(m_list)->relayout();
}

// ------------------------------------------------------------------- working

QCoro::Task<void> FilesView::start()
{
    QPointer<FilesView> self(this);
    const bool allowed = co_await FileBrowser::allowed();
    if (!self)
        co_return;
    m_allowed = allowed;
    showPage();
    if (!allowed)
        co_return;
    const QList<FileRoot> roots = co_await FileBrowser::roots();
    if (!self)
        co_return;
    loadSort();
    co_await FilesSettings::instance().load();
    if (!self)
        co_return;
    m_roots = roots;
    m_tree->setRoots(m_roots);
    if (const auto share = Preferences::instance().getDouble(QString::fromLatin1(FilesPanes::kTreeShareKey)))
        m_treeShare = *share;
    layoutPanes();
    refreshChrome();
    auto purge = []() -> QCoro::Task<void> { co_await RecycleBin::instance().purge(); };
    detach(purge(), "trash");

    if (m_roots.isEmpty() || !m_folder.isEmpty())
        co_return;
    const std::optional<QString> saved = Preferences::instance().getString(QString::fromLatin1(kFolderKey));
    bool usable = false;
    if (saved && !saved->isEmpty()) {
        const bool onRoot = std::any_of(m_roots.begin(), m_roots.end(),
                                        [&](const FileRoot& r) { return TrashPaths::inside(*saved, r.path); });
        if (onRoot) {
            // A gone drive can hang a status read: never on the UI thread.
            QFuture<bool> there = QtConcurrent::run([path = *saved] { return TrashPaths::entity(path).isFolder(); });
            usable = co_await there;
            if (!self)
                co_return;
        }
    }
    if (m_folder.isEmpty())
        co_await open(usable ? *saved : m_roots.first().path);
}

QCoro::Task<void> FilesView::open(QString path)
{
    QPointer<FilesView> self(this);
    if (path != m_folder && m_foundShown) {
        // Another folder ends the search, and the field is emptied with it.
        ++*m_searchPass;
        m_searchTimer->stop();
        m_foundShown = false;
        m_searching = false;
        m_model->setFoundBelow(std::nullopt);
        Q_EMIT clearQueryRequested();
    }
    m_folder = path;
    m_loading = true;
    m_model->setTicked({});
    refreshChrome();

    const FolderListing listing = co_await FileBrowser::list(path);
    if (!self || m_folder != path)
        co_return;
    m_treeState.remember(listing);

    // Sorting a big folder is done off the UI thread on a snapshot of the
    // folder totals it may sort by.
    ++m_arrangePass;
    const SortChoice choice = m_sort;
    QList<FileRow> listed = rowsOf(listing);
    QFuture<QList<FileRow>> sorting =
        QtConcurrent::run([rows = listed, choice, bytes = folderBytes(listed)] {
            return FilesSort::arranged(rows, choice, [&](const QString& f) { return bytes.value(f, -1); });
        });
    QList<FileRow> rows = co_await sorting;
    if (!self || m_folder != path)
        co_return;
    m_entries = rows;
    m_loading = false;
    if (!m_foundShown) { // results on screen keep their rows until the search runs again
        m_model->setRows(std::move(rows));
        if (choice != m_sort) // the sort changed while sorting
            rearrange();
        m_list->scrollToTop();
        measureRows();
    }
    refreshChrome();

    QStringList folders;
    folders.reserve(listing.folders.size());
    for (const FileEntry& entry : listing.folders)
        folders.append(listing.pathOf(entry));
    m_sizing->setSortBySize(m_sort.by == SortBy::size);
    detach(m_sizing->sizeFolders(folders), "folder sizes");
    Preferences::instance().setString(QString::fromLatin1(kFolderKey), path);
    detach(reveal(path), "files");
}

QCoro::Task<void> FilesView::reload()
{
    if (m_folder.isEmpty())
        co_return;
    m_treeState.forget(m_folder);
    m_sizing->forgetSettled();
    QPointer<FilesView> self(this);
    co_await open(m_folder);
    if (!self)
        co_return;
    const QString needle = FileSearch::needleOf(m_query);
    if (m_foundShown && !needle.isEmpty())
        co_await search(needle);
}

// ------------------------------------------------------------------ search

void FilesView::setQuery(const QString& query)
{
    if (query == m_query)
        return;
    m_query = query;
    searchSoon();
}

void FilesView::searchSoon()
{
    m_searchTimer->stop();
    if (!FileSearch::needleOf(m_query).isEmpty()) {
        m_searchTimer->start();
        return;
    }
    ++*m_searchPass;
    endSearch();
}

void FilesView::endSearch()
{
    const bool wasShown = m_foundShown;
    m_foundShown = false;
    m_searching = false;
    m_model->setFoundBelow(std::nullopt);
    m_model->setTicked({});
    if (wasShown)
        showEntries();
    refreshChrome();
}

void FilesView::showEntries()
{
    m_model->setRows(m_entries);
    rearrange();
    measureRows();
}

QCoro::Task<void> FilesView::search(QString needle)
{
    if (m_folder.isEmpty())
        co_return;
    QPointer<FilesView> self(this);
    const int n = ++*m_searchPass;
    m_searching = true;
    m_foundShown = true;
    m_model->setTicked({});
    m_model->setRows({});
    m_model->setFoundBelow(m_folder);
    refreshChrome();

    const bool hide = FilesSettings::instance().hideHidden();
    QFuture<FileSearch::Outcome> walking =
        QtConcurrent::run([folder = m_folder, needle, hide, pass = m_searchPass, n] {
            return FileSearch::walk(folder, needle, hide, *pass, n);
        });
    FileSearch::Outcome outcome = co_await walking;
    // A newer search, an emptied field or another folder owns the view now.
    if (!self || outcome.stopped || n != *m_searchPass)
        co_return;
    ++m_arrangePass;
    m_model->setRows(FilesSort::arranged(std::move(outcome.found), m_sort,
                                         [this](const QString& f) { return m_sizing->sortSize(f); }));
    m_searching = false;
    m_list->scrollToTop();
    measureRows();
    refreshChrome();

    QStringList folders;
    for (const FileRow& row : m_model->rows())
        if (row.entry.isFolder())
            folders.append(row.path());
    if (!folders.isEmpty())
        detach(m_sizing->sizeFolders(folders), "folder sizes");
}

QList<FileRow> FilesView::selection() const
{
    QList<FileRow> out;
    const QSet<QString>& ticked = m_model->ticked();
    if (ticked.isEmpty())
        return out;
    for (const FileRow& row : m_model->rows())
        if (ticked.contains(row.path()))
            out.append(row);
    return out;
}

void FilesView::refreshFromOutside()
{
    m_treeState.children.clear();
    detach(reload(), "files");
}

QCoro::Task<void> FilesView::reveal(QString path)
{
    QPointer<FilesView> self(this);
    for (const QString& folder : FolderTreeRows::revealChain(path, m_roots)) {
        m_treeState.expanded.insert(folder);
        if (m_treeState.children.contains(folder))
            continue;
        const FolderListing listing = co_await FileBrowser::list(folder);
        if (!self)
            co_return;
        m_treeState.remember(listing);
    }
    m_tree->setSelected(m_folder);
    m_tree->rebuild();
}

void FilesView::goUp()
{
    if (!canGoUp())
        return;
    detach(open(TrashPaths::parentOf(m_folder)), "files");
}

void FilesView::tickAll()
{
    QSet<QString> all;
    for (const FileRow& row : m_model->rows())
        all.insert(row.path());
    m_model->setTicked(std::move(all));
}

void FilesView::tapRow(int row, bool onTickBox)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    if (onTickBox || !m_model->ticked().isEmpty()) {
        m_model->toggleTick(row);
        return;
    }
    const FileRow& tapped = m_model->rows().at(row);
    if (tapped.entry.isFolder())
        detach(open(tapped.path()), "files");
    else
        detach(m_actions->openFile(tapped), "files");
}

bool FilesView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_list->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        m_pressRow = index.isValid() && mouse->button() == Qt::LeftButton ? index.row() : -1;
        m_pressOnTick = index.isValid()
                        && FileRowDelegate::tickRect(m_list->visualRect(index)).contains(mouse->position().toPoint());
        m_longPressed = false;
        if (m_pressRow >= 0)
            m_longPress->start();
        break;
    }
    case QEvent::MouseButtonRelease: {
        m_longPress->stop();
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
        const int pressed = std::exchange(m_pressRow, -1);
        if (!m_longPressed && index.isValid() && index.row() == pressed)
            tapRow(pressed, m_pressOnTick);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ----------------------------------------------------------------- sorting

void FilesView::loadSort()
{
    Preferences& prefs = Preferences::instance();
    m_sort.by = FilesSort::fromKeyName(prefs.getString(QString::fromLatin1(FilesSort::kSortByKey)).value_or(QString()));
    m_sort.descending = prefs.getBool(QString::fromLatin1(FilesSort::kDescendingKey)).value_or(false);
    m_sizing->setSortBySize(m_sort.by == SortBy::size);
    refreshSortChip();
}

void FilesView::saveSort()
{
    Preferences& prefs = Preferences::instance();
    prefs.setString(QString::fromLatin1(FilesSort::kSortByKey), FilesSort::keyName(m_sort.by));
    prefs.setBool(QString::fromLatin1(FilesSort::kDescendingKey), m_sort.descending);
}

void FilesView::setSort(SortBy key)
{
    m_sort = FilesSort::choose(m_sort, key);
    m_sizing->setSortBySize(m_sort.by == SortBy::size);
    rearrange();
    refreshSortChip();
    saveSort();
}

QHash<QString, qint64> FilesView::folderBytes(const QList<FileRow>& rows) const
{
    QHash<QString, qint64> bytes;
    if (m_sort.by == SortBy::size)
        for (const FileRow& row : rows)
            if (row.entry.isFolder())
                bytes.insert(row.path(), m_sizing->sortSize(row.path()));
    return bytes;
}

void FilesView::rearrange()
{
    const int pass = ++m_arrangePass;
    if (m_model->rowCount() < kSortAtOnce) {
        m_model->rearrange(m_sort);
        return;
    }
    detach(rearrangeAway(pass), "files sort");
}

QCoro::Task<void> FilesView::rearrangeAway(int pass)
{
    QPointer<FilesView> self(this);
    const QString folder = m_folder;
    QFuture<QList<FileRow>> sorting =
        QtConcurrent::run([rows = m_model->rows(), choice = m_sort, bytes = folderBytes(m_model->rows())] {
            return FilesSort::arranged(rows, choice, [&](const QString& f) { return bytes.value(f, -1); });
        });
    QList<FileRow> rows = co_await sorting;
    // A newer order, another open or a reload makes this one stale.
    if (!self || pass != m_arrangePass || folder != m_folder || m_loading)
        co_return;
    m_model->reorder(std::move(rows));
}

void FilesView::chooseSort()
{
    auto ask = [](QPointer<FilesView> self) -> QCoro::Task<void> {
        std::vector<NorvoMenuRow> rows;
        for (SortBy key : FilesSort::kAll) {
            QString label = FilesSort::menuLabel(key);
            if (key == self->m_sort.by)
                label += self->m_sort.descending ? QStringLiteral(" ↓") : QStringLiteral(" ↑");
            rows.push_back(norvoIconMenuItem(int(key), FilesSort::icon(key), label, FilesSort::colour(key)));
        }
        const QRect anchor(self->m_sortChip->mapToGlobal(QPoint(0, 0)), self->m_sortChip->size());
        const QVariant picked = co_await norvoMenu(self, anchor, std::move(rows));
        if (self && picked.isValid())
            self->setSort(static_cast<SortBy>(picked.toInt()));
    };
    detach(ask(QPointer<FilesView>(this)), "files sort");
}

} // namespace norvo
