/*
 * Both public overloads feed one coroutine, which settles the item's path, hands it to the
 * registered share service and reports the outcome in a notification bar. The context can be
 * deleted or leave the screen during a wait, so it travels as a QPointer and is checked again
 * before each later use.
 */
#include "norvo_filer/ui/share_filer_item.h"

#include <exception>

#include <QPointer>
#include <QWidget>

#include <norvo/services/service_registry.h>
#include <norvo/services/share.h>

#include "norvo_filer/services/photo_filer.h"
#include "norvo_filer/ui/private/still_shown.h"
#include "norvo_ui/bars/notification_bar.h"

namespace norvo {

namespace {

// The path is a lookup to wait for, unless the caller already knows it.
QCoro::Task<void> share(QPointer<QWidget> context, LibraryItem item,
                        std::optional<std::optional<QString>> known)
{
    using filer_controls::stillShown;
    try {
        std::optional<QString> path;
        // The outer optional says whether a lookup was already made, the inner one whether it
        // found a file.
        if (known) {
            path = *known;
        } else {
            QCoro::Task<std::optional<QString>> finding = MediaLibrary::instance().file(item);
            path = co_await std::move(finding);
        }
        // Past this check the context is not null, which the calls on it below rely on.
        if (!stillShown(context))
            co_return;
        if (!path) {
            NotificationBar::show(context, QObject::tr("Could not open it to share."));
            co_return;
        }
        Share* sharing = ServiceRegistry::instance().get<Share>();
        if (!sharing)
            throw std::runtime_error("no share service is available");
        // The share sheet points from the control the user pressed, where
        // the desktop has such a sheet.
        std::optional<QRect> anchor;
        // A page covered by another passes stillShown though its widget is hidden; the request
        // then goes without an anchor.
        if (context->isVisible())
            anchor = QRect(context->mapToGlobal(QPoint(0, 0)), context->size());
        QCoro::Task<ShareResult> asking = sharing->shareFiles(ShareRequest{{*path}, {}, anchor});
        const ShareResult result = co_await std::move(asking);
        if (!stillShown(context))
            co_return;
        // Any other outcome ends without a message.
        if (result.outcome == ShareOutcome::failed)
            NotificationBar::show(context, QObject::tr("Could not share it: ") + result.error);
        else if (result.outcome == ShareOutcome::copiedToClipboard)
            // Without a share facility the file went to the clipboard; the
            // user must know where it is.
            NotificationBar::show(context,
                                  QObject::tr("The file is on the clipboard, ready to paste."));
    } catch (const std::exception& e) {
        // An exception from either wait skips the checks above, so the context is tested anew.
        if (stillShown(context))
            NotificationBar::show(context, QObject::tr("Could not share it: ") +
                                               QString::fromUtf8(e.what()));
    }
}

} // namespace

QCoro::Task<void> shareFilerItem(QWidget* context, LibraryItem item, PhotoFiler& filer)
{
    Q_UNUSED(filer)
    co_await share(QPointer<QWidget>(context), std::move(item), std::nullopt);
}

// An empty file is wrapped as a known answer, so it brings up the message without a second lookup.
QCoro::Task<void> shareFilerItem(QWidget* context, LibraryItem item, PhotoFiler& filer,
                                 std::optional<QString> file)
{
    Q_UNUSED(filer)
    co_await share(QPointer<QWidget>(context), std::move(item),
                   std::optional<std::optional<QString>>(std::move(file)));
}

} // namespace norvo
