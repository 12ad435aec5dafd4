#pragma once

#include <QString>

namespace norvo {

/** @brief The "Go to folder" field's path rules: completing a folder name and checking the answer.
 */
class FilesGoTo
{
public:
    // The typed path with its last part completed from the folders beside it:
    // the whole name and a "/" when one folder fits, the part all fitting
    // names share when several do, the text as it was when none does.
    // Hidden folders are offered only when the part typed starts with ".".
    static QString complete(const QString& typed);
    // "~" for the home folder, and without a trailing "/" (the root stays "/").
    static QString normalised(const QString& typed);
    // A folder the user may list and enter.
    static bool readableFolder(const QString& path);
};

} // namespace norvo
