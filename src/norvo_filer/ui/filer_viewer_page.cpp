#include "norvo_filer/ui/filer_viewer_page.h"

#include <exception>
#include <stdexcept>

#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoroFuture>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/filer_thumbnail.h"
#include "norvo_filer/ui/filer_video.h"
#include "norvo_filer/ui/private/still_shown.h"
#include "norvo_filer/ui/private/zoom_view.h"
#include "norvo_filer/ui/share_filer_item.h"
#include "norvo_media/services/camera_media_io.h"
#include "norvo_media/services/image_clipboard.h"
#include "norvo_media/ui/edit_error_text.h"
#include "norvo_media/ui/edited_work_file.h"
#include "norvo_media/ui/media_editors.h"
#include "norvo_ui/bars/norvo_app_bar.h"
#include "norvo_ui/bars/notification_bar.h"
#include "norvo_ui/controls/elided_label.h"
#include "norvo_ui/controls/norvo_busy_dot.h"
#include "norvo_ui/dialogs/modal_route.h"
#include "norvo_ui/navigation/navigator.h"
#include "norvo_ui/theme/icon_font.h"
#include "norvo_ui/theme/theme_controller.h"
#include "platform/off_thread.h"

namespace norvo {

using filer_controls::stillShown;
using filer_viewer::ZoomView;

namespace {

// The thumbnail asked for while the full picture loads.
constexpr int kThumbnailSize = 1600;
// Decoding stops at this many pixels on the long side: enough for the
// largest zoom on a large screen, and a 50-megapixel photo does not take
// 200 MB of memory.
constexpr int kMaxPictureSide = 8192;
constexpr double kDoubleTapScale = 3;
constexpr int kButtonIcon = 18;
// Between the Edit button's icon and its label, where the spinner stands in
// for the icon.
constexpr int kIconGap = 8;

/** @brief The full picture of a photo, whole inside its area. */
class FullPicture : public QWidget
{
public:
    explicit FullPicture(QImage image, QWidget* parent = nullptr)
        : QWidget(parent), m_image(std::move(image))
    {
        setObjectName(QStringLiteral("viewerPicture"));
    }

    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QSizeF source = m_image.size();
        const double scale = std::min(width() / source.width(), height() / source.height());
        const QSizeF shown = source * scale;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown),
            m_image);
    }

private:
    QImage m_image;
};

// The item's name on the bar: one line, cut with an ellipsis, always white,
// which a black bar needs whatever the theme's ink for labels.
QLabel* viewerTitle(const QString& name)
{
    auto* title = new ElidedLabel(name);
    title->setObjectName(QStringLiteral("viewerTitle"));
    title->setFont(ThemeController::current().text.titleSmall.font());
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setEllipsisMinimum(true);
    title->setInk(Qt::white);
    return title;
}

QImage readPicture(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && std::max(size.width(), size.height()) > kMaxPictureSide)
        reader.setScaledSize(size.scaled(kMaxPictureSide, kMaxPictureSide, Qt::KeepAspectRatio));
    return reader.read();
}

struct FileBytes
{
    QByteArray bytes;
    QString error;
};

FileBytes readBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, file.errorString()};
    FileBytes read{file.readAll(), {}};
    if (file.error() != QFileDevice::NoError)
        return {{}, file.errorString()};
    return read;
}

QString tonalButtonStyle()
{
    const ColorScheme scheme = ThemeController::current().scheme;
    const QColor background = scheme.secondaryContainer;
    const QColor text = scheme.onSecondaryContainer;
    QColor hover = text;
    hover.setAlphaF(0.08);
    const QColor hovered = QColor::fromRgbF(
        background.redF() * (1 - hover.alphaF()) + text.redF() * hover.alphaF(),
        background.greenF() * (1 - hover.alphaF()) + text.greenF() * hover.alphaF(),
        background.blueF() * (1 - hover.alphaF()) + text.blueF() * hover.alphaF());
    return QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; "
                          "border-radius: 26px; min-height: 52px; padding: 0px 24px; "
                          "font-size: 16px; font-weight: 600; }"
                          "QPushButton:hover { background-color: %3; }")
        .arg(background.name(), text.name(), hovered.name());
}

} // namespace

FilerViewerPage::FilerViewerPage(LibraryItem item, PhotoFiler& filer, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_filer(filer),
      m_bar(new NorvoAppBar(m_item.name(), this)), m_zoomView(new ZoomView(this)),
      m_shareButton(new QPushButton(tr("Share"), this))
{
    setObjectName(QStringLiteral("filerViewerPage"));
    setAttribute(Qt::WA_OpaquePaintEvent);

    // A picture is seen best on black, whatever the theme.
    m_bar->setBackground(QColor(Qt::black));
    m_bar->setForeground(QColor(Qt::white));
    m_bar->setMiddle(viewerTitle(m_item.name()));
    // The style's hover panel is light, made for light bars: on black it
    // turned a hovered button into a white square hiding its white icon.
    m_bar->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 24px; }"
                       "QToolButton:hover { background: rgba(255, 255, 255, 20); }"
                       "QToolButton:pressed { background: rgba(255, 255, 255, 31); }"));
    const bool video = m_item.kind == CameraKind::video;
    // Editing is offered only when the app has editors to open.
    const bool editable = MediaEditors::instance() != nullptr;
    if (editable) {
        m_bar->addBarAction(BarAction{QStringLiteral("edit"), tr("Edit"), [this] { edit(); }});
        for (auto* button : m_bar->findChildren<QToolButton*>())
            if (button->toolTip() == tr("Edit"))
                m_editAction = button;
    }
    if (!video)
        m_bar->addBarAction(
            BarAction{QStringLiteral("content_copy"), tr("Copy"), [this] { copy(); }});
    m_bar->addBarAction(BarAction{QStringLiteral("share"), tr("Share"), [this] { share(); }});

    // The item's file is looked up once: the picture, Copy and Share all
    // wait for the same answer.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    m_file = promise->future();
    auto lookUp = [](std::shared_ptr<QPromise<std::optional<QString>>> promise,
                     LibraryItem item) -> QCoro::Task<void> {
        std::optional<QString> path;
        try {
            QCoro::Task<std::optional<QString>> finding = MediaLibrary::instance().file(item);
            path = co_await std::move(finding);
        } catch (const std::exception&) {
            // The library logs its own failures; here it only means no file.
            path.reset();
        }
        // Always given a result: a future left without one would be
        // cancelled, which its waiters cannot await.
        promise->addResult(path);
        promise->finish();
    };
    lookUp(promise, m_item);

    MediaLibrary& library = MediaLibrary::instance();
    auto* thumbnail = new FilerThumbnail(m_item, library, kThumbnailSize);
    thumbnail->setFitsInside(true);
    if (video)
        m_zoomView->setContent(
            new FilerVideo(m_item, library, thumbnail, FilerVideo::Fit::contain));
    else
        m_zoomView->setContent(thumbnail);
    connect(m_zoomView, &ZoomView::doubleClicked, this, [this](QPointF at) {
        m_lastTap = at;
        doubleTapped();
    });
    // + and − zoom about the middle of the picture, as a wheel step would about the pointer.
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
                                     QKeySequence(QKeySequence::ZoomIn)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this] { zoomByKey(kKeyZoom); });
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Minus), QKeySequence(QKeySequence::ZoomOut)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this,
                [this] { zoomByKey(1 / kKeyZoom); });

    m_shareButton->setObjectName(QStringLiteral("viewerShare"));
    m_shareButton->setIcon(IconFont::icon(
        QStringLiteral("share"), ThemeController::current().scheme.onSecondaryContainer, 18));
    m_shareButton->setStyleSheet(tonalButtonStyle());
    m_shareButton->setCursor(Qt::PointingHandCursor);
    connect(m_shareButton, &QPushButton::clicked, this, [this] { share(); });
    if (ThemeController* theme = ThemeController::active()) {
        connect(theme, &ThemeController::changed, this, [this] {
            restyleEdit();
            m_shareButton->setStyleSheet(tonalButtonStyle());
            m_shareButton->setIcon(
                IconFont::icon(QStringLiteral("share"),
                               ThemeController::current().scheme.onSecondaryContainer, 18));
        });
    }

    // Edit stands before Share in this row, the two sharing the width.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 8, 16, 16);
    buttons->setSpacing(8);
    if (editable) {
        m_editButton = new QPushButton(tr("Edit"), this);
        m_editButton->setObjectName(QStringLiteral("viewerEdit"));
        m_editButton->setProperty("norvoButton", QStringLiteral("filled"));
        m_editButton->setCursor(Qt::PointingHandCursor);
        m_editButton->setIconSize(QSize(kButtonIcon, kButtonIcon));
        // The theme's disabled look is made for light pages: in the light
        // theme it left the busy button dark on the black page, the spinner
        // all but lost in it.
        m_editButton->setStyleSheet(QStringLiteral(
            "QPushButton:disabled { background-color: rgba(255, 255, 255, 31); "
            "color: rgba(255, 255, 255, 150); }"));
        m_editSpinner = new NorvoBusyDot(m_editButton);
        m_editSpinner->hide();
        restyleEdit();
        connect(m_editButton, &QPushButton::clicked, this, [this] { edit(); });
        buttons->addWidget(m_editButton, 1);
    }
    buttons->addWidget(m_shareButton, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_zoomView, 1);
    column->addLayout(buttons);

    if (!video)
        showFullPicture();
}

FilerViewerPage::~FilerViewerPage() = default;

QCoro::Task<void> FilerViewerPage::open(QWidget* from, LibraryItem item, PhotoFiler& filer)
{
    Navigator* navigator = topLevelNavigatorOf(from);
    if (!navigator)
        co_return;
    PhotoFiler* shown = &filer;
    auto route = std::make_unique<Route>(
        Route::Kind::page, [item, shown] { return new FilerViewerPage(item, *shown); },
        Route::Settings{QStringLiteral("filerViewer"), {}});
    QCoro::Task<QVariant> waiting = navigator->pushAndWait(std::move(route));
    co_await std::move(waiting);
}

QWidget* FilerViewerPage::picture() const
{
    return m_zoomView->content();
}

QTransform FilerViewerPage::zoom() const
{
    return m_zoomView->zoom();
}

QCoro::Task<std::optional<QString>> FilerViewerPage::file()
{
    QFuture<std::optional<QString>> finding = m_file;
    co_return co_await std::move(finding);
}

QCoro::Task<void> FilerViewerPage::showFullPicture()
{
    QPointer<FilerViewerPage> self(this);
    QCoro::Task<std::optional<QString>> finding = file();
    const std::optional<QString> path = co_await std::move(finding);
    if (!self || !path)
        co_return;
    QCoro::Task<QImage> reading = offThread([file = *path] { return readPicture(file); });
    const QImage image = co_await std::move(reading);
    // A file that does not decode leaves the thumbnail, which is the same
    // picture, only smaller.
    if (!self || image.isNull())
        co_return;
    m_zoomView->setContent(new FullPicture(image));
    m_fullPicture = true;
    Q_EMIT fullPictureShown();
}

void FilerViewerPage::zoomByKey(double factor)
{
    const QPointF middle = QRectF(m_zoomView->rect()).center();
    m_zoomView->setZoom(m_zoomView->zoom() * QTransform::fromTranslate(-middle.x(), -middle.y()) *
                        QTransform::fromScale(factor, factor) *
                        QTransform::fromTranslate(middle.x(), middle.y()));
}

void FilerViewerPage::doubleTapped()
{
    if (!m_zoomView->zoom().isIdentity()) {
        m_zoomView->setZoom(QTransform());
        return;
    }
    // Move by -2 times the point, then scale by 3: the tapped point maps to
    // itself, so it stays under the pointer at three times the size.
    const QPointF at = m_lastTap.value_or(QPointF());
    m_zoomView->setZoom(QTransform(kDoubleTapScale, 0, 0, kDoubleTapScale,
                                   -(kDoubleTapScale - 1) * at.x(),
                                   -(kDoubleTapScale - 1) * at.y()));
}

void FilerViewerPage::restyleEdit()
{
    if (!m_editButton)
        return;
    // While busy the spinner stands where the icon was.
    m_editButton->setIcon(m_busy ? QIcon()
                                 : IconFont::icon(QStringLiteral("edit"),
                                                  ThemeController::current().scheme.onPrimary,
                                                  kButtonIcon));
}

void FilerViewerPage::setBusy(bool busy)
{
    m_busy = busy;
    if (m_editAction)
        m_editAction->setEnabled(!busy);
    if (!m_editButton)
        return;
    m_editButton->setEnabled(!busy);
    restyleEdit();
    m_editSpinner->setVisible(busy);
    QResizeEvent resized(size(), size());
    resizeEvent(&resized);
}

void FilerViewerPage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_editSpinner || !m_editSpinner->isVisible())
        return;
    // The icon and label are centred together; the spinner takes the icon's place.
    const int label = m_editButton->fontMetrics().horizontalAdvance(m_editButton->text());
    const int group = NorvoBusyDot::kSize + kIconGap + label;
    m_editSpinner->move((m_editButton->width() - group) / 2,
                        (m_editButton->height() - NorvoBusyDot::kSize) / 2);
}

QCoro::Task<std::optional<QString>> FilerViewerPage::fileOrSay(QString whenNone)
{
    QPointer<FilerViewerPage> self(this);
    QCoro::Task<std::optional<QString>> finding = file();
    const std::optional<QString> path = co_await std::move(finding);
    if (!stillShown(self))
        co_return std::nullopt;
    if (!path)
        NotificationBar::show(this, whenNone);
    co_return path;
}

QCoro::Task<void> FilerViewerPage::edit()
{
    if (m_busy || !MediaEditors::instance())
        co_return;
    QPointer<FilerViewerPage> self(this);
    QCoro::Task<std::optional<QString>> finding = fileOrSay(tr("Could not open it to edit."));
    const std::optional<QString> path = co_await std::move(finding);
    if (!path || !self)
        co_return;
    setBusy(true);
    const bool video = m_item.kind == CameraKind::video;
    // The filer is a service that outlives this page; the page may be gone
    // by the time the saving is done.
    PhotoFiler* filer = &m_filer;
    QString failure;
    try {
        QCoro::Task<std::optional<QString>> editing = editedWorkFile(this, *path, video);
        const std::optional<QString> result = co_await std::move(editing);
        if (!result || !stillShown(self)) {
            if (self)
                setBusy(false);
            co_return;
        }
        QCoro::Task<QString> saving = saveToGallery(*result, video);
        co_await std::move(saving);
        QCoro::Task<void> refreshing = filer->refresh();
        co_await std::move(refreshing);
        if (stillShown(self))
            NotificationBar::show(this, tr("Saved as a new copy. The original is as it was."));
    } catch (const std::exception& e) {
        failure = editErrorText(e);
    }
    if (!failure.isEmpty() && stillShown(self))
        NotificationBar::show(this, tr("Could not save the edit: ") + failure);
    if (self)
        setBusy(false);
}

QCoro::Task<void> FilerViewerPage::copy()
{
    QPointer<FilerViewerPage> self(this);
    QCoro::Task<std::optional<QString>> finding = fileOrSay(tr("Could not open it to copy."));
    const std::optional<QString> path = co_await std::move(finding);
    if (!path || !self)
        co_return;
    QCoro::Task<FileBytes> reading = offThread([file = *path] { return readBytes(file); });
    const FileBytes read = co_await std::move(reading);
    if (!stillShown(self))
        co_return;
    if (!read.error.isEmpty()) {
        NotificationBar::show(this, tr("Could not copy it: ") + read.error);
        co_return;
    }
    QCoro::Task<bool> writing = ImageClipboard::write(read.bytes);
    const bool copied = co_await std::move(writing);
    if (!stillShown(self))
        co_return;
    NotificationBar::show(this,
                          copied ? tr("Copied: paste it anywhere.") : tr("Could not copy it."));
}

QCoro::Task<void> FilerViewerPage::share()
{
    QPointer<FilerViewerPage> self(this);
    QCoro::Task<std::optional<QString>> finding = file();
    std::optional<QString> path = co_await std::move(finding);
    if (!stillShown(self))
        co_return;
    QCoro::Task<void> sharing = shareFilerItem(this, m_item, m_filer, std::move(path));
    co_await std::move(sharing);
}

void FilerViewerPage::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), Qt::black);
}

} // namespace norvo
