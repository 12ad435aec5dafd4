/*
 * Offers the system clipboard to the host as a service that puts PNG pictures on it and tells
 * whether it holds text. The entry point checks the registrar before creating the service, then
 * passes it on together with its deleter.
 */
#include "clipboard_plugin.h"

#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

#include <norvo/services/clipboard.h>

namespace norvo::plugins {
namespace {

/** @brief The Qt clipboard. */
class QtClipboard : public Clipboard
{
public:
    bool writeImagePng(const QByteArray& png, QString* error) override
    {
        auto fail = [error](const QString& why) {
            if (error)
                *error = why;
            return false;
        };
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (!clipboard)
            return fail(QStringLiteral("no clipboard is available"));
        QImage image;
        // Decoded before the clipboard is touched, so bytes that are not a PNG leave its present
        // contents in place.
        if (!image.loadFromData(png, "PNG"))
            return fail(QStringLiteral("the bytes are not a readable PNG picture"));

        auto data = std::make_unique<QMimeData>();
        data->setImageData(image);
        // The PNG bytes as given, besides the decoded picture: programs that
        // paste "image/png" get the original file, not a re-encoding.
        data->setData(QStringLiteral("image/png"), png);
        // The clipboard takes ownership of the data, hence release().
        clipboard->setMimeData(data.release());
        return true;
    }

    bool hasText() const override
    {
        const QClipboard* clipboard = QGuiApplication::clipboard();
        const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
        // Text that is offered but empty counts as none.
        return data && data->hasText() && !data->text().isEmpty();
    }
};

} // namespace
} // namespace norvo::plugins

void NorvoClipboardPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar)
{
    if (!registrar || registrar->abi_version != NORVO_PLUGIN_ABI_VERSION || !registrar->add_service)
        return;
    // Kept as the base type because the deleter casts the void* back to norvo::Clipboard*.
    std::unique_ptr<norvo::Clipboard> clipboard = std::make_unique<norvo::plugins::QtClipboard>();
    registrar->add_service(registrar, norvo::Clipboard::kServiceName, clipboard.release(),
                           [](void* service) { delete static_cast<norvo::Clipboard*>(service); });
}
