#pragma once

#include <QString>

namespace norvo {

/** @brief Where the app keeps its files: the application support and temporary folders. */
class PlatformFolders
{
public:
    // Created on first use; persists across runs. Under QStandardPaths' test
    // mode it is a separate folder, so tests never touch the user's files.
    static QString applicationSupport();
    static QString temporary();

    // Points both folders somewhere else (tests); an empty path restores the defaults.
    static void setRootForTesting(const QString& root);
};

} // namespace norvo
