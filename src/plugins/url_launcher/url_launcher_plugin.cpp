#include "url_launcher_plugin.h"

#include <chrono>
#include <memory>
#include <vector>

#include <QDesktopServices>
#include <QFileInfo>
#include <QFuture>
#include <QProcess>
#include <QPromise>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <QCoroFuture>

#include <norvo/services/url_launcher.h>

namespace norvo::plugins {
namespace {

using namespace std::chrono_literals;

// Launchers that hand the file to a running desktop (gio, kde-open) exit
// within a fraction of a second with their verdict. xdg-open on a desktop
// it does not know runs the application in the foreground instead; still
// running after this long means the application started.
constexpr auto kLauncherVerdictTime = 5s;

/** @brief Opens files with the desktop's launcher program (xdg-open), reading its verdict from its
 * exit code. */
class ProcessUrlLauncher : public UrlLauncher
{
public:
    ~ProcessUrlLauncher() override
    {
        // Deleting a QProcess kills it, and these launchers are waiting on
        // the application showing the user's file: they are let go instead.
        for (std::unique_ptr<QProcess>& process : m_waiting) {
            process->disconnect();
            (void)process.release();
        }
    }

    QCoro::Task<bool> openFile(QString path) override
    {
        const QFileInfo info(path);
        if (!info.exists())
            co_return false;
        const QString file = info.absoluteFilePath();

        const QString launcher = launcherProgram();
        if (launcher.isEmpty()) {
            // No launcher program (Windows, macOS): the platform integration
            // knows the desktop's way.
            co_return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        }

        auto process = std::make_unique<QProcess>();
        // The launcher's messages go to our own log streams; nothing reads
        // pipes, so a launcher that outlives the call can never block on one.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setStandardInputFile(QProcess::nullDevice());
        QFuture<void> verdict = verdictOf(*process);
        process->start(launcher, {file});
        co_await verdict;
        if (process->error() == QProcess::FailedToStart)
            co_return false;
        if (process->state() != QProcess::NotRunning) {
            keepWaiting(std::move(process));
            co_return true;
        }
        co_return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    }

private:
    static QString launcherProgram()
    {
        // A launcher of the user's choice (and the test's), taken as one
        // program path, never as a shell command.
        const QString chosen = qEnvironmentVariable("NORVO_OPEN_COMMAND");
        if (!chosen.isEmpty())
            return chosen;
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
        return QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
#else
        return {};
#endif
    }

    // Finishes when the process ended, failed to start, or the verdict time
    // passed, whichever comes first. (QCoro's own start() waits out its
    // whole timeout when the program cannot start.)
    static QFuture<void> verdictOf(QProcess& process)
    {
        auto promise = std::make_shared<QPromise<void>>();
        promise->start();
        auto decide = [promise] {
            if (!promise->future().isFinished())
                promise->finish();
        };
        QObject::connect(&process, &QProcess::finished, &process, decide);
        QObject::connect(&process, &QProcess::errorOccurred, &process,
                         [decide](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart)
                                 decide();
                         });
        QTimer::singleShot(kLauncherVerdictTime, &process, decide);
        return promise->future();
    }

    void keepWaiting(std::unique_ptr<QProcess> process)
    {
        QProcess* raw = process.get();
        m_waiting.push_back(std::move(process));
        QObject::connect(raw, &QProcess::finished, raw, [this, raw] {
            // Deleted later: QProcess still works on itself after it
            // emitted finished.
            for (auto it = m_waiting.begin(); it != m_waiting.end(); ++it) {
                if (it->get() == raw) {
                    it->release()->deleteLater();
                    m_waiting.erase(it);
                    break;
                }
            }
        });
    }

    std::vector<std::unique_ptr<QProcess>> m_waiting;
};

} // namespace
} // namespace norvo::plugins

void NorvoUrlLauncherPluginRegisterWithRegistrar(NorvoPluginRegistrar* registrar)
{
    if (!registrar || registrar->abi_version != NORVO_PLUGIN_ABI_VERSION || !registrar->add_service)
        return;
    std::unique_ptr<norvo::UrlLauncher> launcher =
        std::make_unique<norvo::plugins::ProcessUrlLauncher>();
    registrar->add_service(registrar, norvo::UrlLauncher::kServiceName, launcher.release(),
                           [](void* service) { delete static_cast<norvo::UrlLauncher*>(service); });
}
