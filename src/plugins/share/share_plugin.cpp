#include "share_plugin.h"

#include <memory>

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include <norvo/services/share.h>

namespace norvo::plugins {
namespace {

/** @brief Shares files by putting them on the clipboard as a file list, ready to paste. */
class ClipboardShare : public Share
{
public:
    // Linux desktops have no share facility that takes files (the desktop
    // portals offer none), so the clipboard is the route everywhere the
    // plug-in runs today.
    QCoro::Task<ShareResult> shareFiles(ShareRequest request) override
    {
        co_return copyToClipboard(request);
    }

private:
    static ShareResult copyToClipboard(const ShareRequest& request)
    {
        if (request.paths.isEmpty())
            return failed(QStringLiteral("there are no files to share"));
        QList<QUrl> urls;
        QStringList paths;
        for (const QString& path : request.paths) {
            const QFileInfo info(path);
            if (!info.isFile())
                return failed(QStringLiteral("no such file: ") + path);
            paths << info.absoluteFilePath();
            urls << QUrl::fromLocalFile(info.absoluteFilePath());
        }
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return failed(QStringLiteral("no clipboard is available"));

        auto data = std::make_unique<QMimeData>();
        // text/uri-list: what most file managers, mail and chat programs paste.
        data->setUrls(urls);
        // GNOME's file manager (and those that follow it) pastes only its
        // own format, which says whether to copy or to move.
        QByteArray gnome = "copy";
        for (const QUrl& url : urls)
            gnome += '\n' + url.toEncoded();
        data->setData(QStringLiteral("x-special/gnome-copied-files"), gnome);
        // Plain text last, so a paste into a text field gives the message
        // and the paths rather than nothing.
        QStringList lines;
        if (!request.text.isEmpty())
            lines << request.text;
        lines << paths;
        data->setText(lines.join(QLatin1Char('\n')));
        clipboard->setMimeData(data.release());
        return ShareResult{ShareOutcome::copiedToClipboard, {}};
    }

    static ShareResult failed(const QString& error)
    {
        return ShareResult{ShareOutcome::failed, error};
    }
};

} // namespace
} // namespace norvo::plugins

void NorvoSharePluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar)
{
    if (!registrar || registrar->abi_version != NORVO_PLUGIN_ABI_VERSION || !registrar->add_service)
        return;
    std::unique_ptr<norvo::Share> share = std::make_unique<norvo::plugins::ClipboardShare>();
    registrar->add_service(registrar, norvo::Share::kServiceName, share.release(),
                           [](void* service) { delete static_cast<norvo::Share*>(service); });
}
