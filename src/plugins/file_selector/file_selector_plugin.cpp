#include "file_selector_plugin.h"

#include <memory>

#include <QDir>
#include <QFileDialog>
#include <QStringList>

#include <QCoroSignal>

#include <norvo/services/file_selector.h>

namespace norvo::plugins {
namespace {

// Qt dialogs emit more signals after `finished` and touch themselves while
// doing it; the waiting coroutine resumes inside that emission, so the
// dialog must outlive it.
struct DeleteLater
{
    void operator()(QObject* object) const { object->deleteLater(); }
};
using DialogPtr = std::unique_ptr<QFileDialog, DeleteLater>;

QStringList nameFilters(const QList<FileTypeFilter>& filters)
{
    QStringList result;
    for (const FileTypeFilter& filter : filters) {
        QStringList patterns;
        for (const QString& extension : filter.extensions)
            patterns << QStringLiteral("*.") + extension;
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        result << filter.label + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}

DialogPtr makeDialog(const QString& title, const QString& initialFolder)
{
    const QString folder =
        initialFolder.isEmpty() || !QDir(initialFolder).exists() ? QDir::homePath() : initialFolder;
    DialogPtr dialog(new QFileDialog(nullptr, title, folder));
    // Qt's own dialog: the same on every desktop, and it never waits on a
    // desktop portal that may not answer.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // No parent, so that nothing but this code deletes it while it is
    // awaited; modal to the whole application instead.
    dialog->setWindowModality(Qt::ApplicationModal);
    return dialog;
}

QCoro::Task<std::optional<QString>> ask(DialogPtr dialog)
{
    QFileDialog* shown = dialog.get();
    shown->open();
    const auto result = co_await qCoro(shown, &QDialog::finished);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    const QStringList chosen = shown->selectedFiles();
    if (chosen.isEmpty())
        co_return std::nullopt;
    co_return QDir::cleanPath(chosen.first());
}

/** @brief Qt's file dialog, opened without blocking the event loop. */
class DialogFileSelector : public FileSelector
{
public:
    QCoro::Task<std::optional<QString>> openFile(OpenFileOptions options) override
    {
        DialogPtr dialog = makeDialog(options.title, options.initialFolder);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        if (!options.filters.isEmpty())
            dialog->setNameFilters(nameFilters(options.filters));
        co_return co_await ask(std::move(dialog));
    }

    QCoro::Task<std::optional<QString>> pickFolder(PickFolderOptions options) override
    {
        DialogPtr dialog = makeDialog(options.title, options.initialFolder);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        co_return co_await ask(std::move(dialog));
    }

    QCoro::Task<std::optional<QString>> savePath(SaveFileOptions options) override
    {
        DialogPtr dialog = makeDialog(options.title, options.initialFolder);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        if (!options.filters.isEmpty()) {
            dialog->setNameFilters(nameFilters(options.filters));
            // A name typed without an extension gets the first type's.
            if (!options.filters.first().extensions.isEmpty())
                dialog->setDefaultSuffix(options.filters.first().extensions.first());
        }
        if (!options.suggestedName.isEmpty())
            dialog->selectFile(options.suggestedName);
        co_return co_await ask(std::move(dialog));
    }
};

} // namespace
} // namespace norvo::plugins

void NorvoFileSelectorPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar)
{
    if (!registrar || registrar->abi_version != NORVO_PLUGIN_ABI_VERSION || !registrar->add_service)
        return;
    std::unique_ptr<norvo::FileSelector> selector =
        std::make_unique<norvo::plugins::DialogFileSelector>();
    registrar->add_service(
        registrar, norvo::FileSelector::kServiceName, selector.release(),
        [](void* service) { delete static_cast<norvo::FileSelector*>(service); });
}
