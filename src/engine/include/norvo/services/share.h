#pragma once

#include <optional>

#include <QRect>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace norvo {

/** @brief How a share request was carried out, so the caller can tell the user. */
enum class ShareOutcome {
    // The desktop's share facility took the files.
    shared,
    // No share facility exists here: the files are on the clipboard as a
    // file list, ready to paste into a file manager, mail or chat program.
    copiedToClipboard,
    failed,
};

struct ShareRequest
{
    // Absolute local paths; every one must exist.
    QStringList paths;
    // Optional message to go with the files.
    QString text;
    // Where on screen the share sheet should point from, when it has one.
    std::optional<QRect> anchor;
};

struct ShareResult
{
    ShareOutcome outcome = ShareOutcome::failed;
    // Why it failed; empty otherwise.
    QString error;
};

/** @brief Hands local files to the desktop's share facility. */
class Share
{
public:
    static constexpr const char* kServiceName = "norvo.share/1";

    virtual ~Share() = default;
    virtual QCoro::Task<ShareResult> shareFiles(ShareRequest request) = 0;
};

} // namespace norvo
