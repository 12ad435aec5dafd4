#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoroTask>

namespace norvo {

/** @brief One entry of a file type list, e.g. {"Audio", {"mp3", "m4a"}}. */
struct FileTypeFilter
{
    QString label;
    // Extensions without the dot; empty means any file.
    QStringList extensions;
};

struct OpenFileOptions
{
    QString title;
    // Offered in this order; the first is selected. None means any file.
    QList<FileTypeFilter> filters;
    // Empty: the user's home folder.
    QString initialFolder;
};

struct PickFolderOptions
{
    QString title;
    QString initialFolder;
};

struct SaveFileOptions
{
    QString title;
    QList<FileTypeFilter> filters;
    QString initialFolder;
    QString suggestedName;
};

/** @brief Lets the user choose files and folders in a dialog. */
class FileSelector
{
public:
    static constexpr const char* kServiceName = "norvo.file_selector/1";

    virtual ~FileSelector() = default;

    // Each resolves to the chosen absolute path, or none when the user
    // cancelled. Opening only accepts an existing file, picking only an
    // existing folder; saving may name a new file, and the dialog asks
    // before it lets the user name one that exists.
    virtual QCoro::Task<std::optional<QString>> openFile(OpenFileOptions options) = 0;
    virtual QCoro::Task<std::optional<QString>> pickFolder(PickFolderOptions options) = 0;
    virtual QCoro::Task<std::optional<QString>> savePath(SaveFileOptions options) = 0;
};

} // namespace norvo
