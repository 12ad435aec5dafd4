#pragma once

#include <memory>
#include <optional>

#include <QStringList>

class QMimeData;

namespace norvo {

/**
 * @brief Files on the clipboard in the forms other desktop file managers
 * write and read: a URI list, the GNOME copied-files marker ("copy" or "cut"
 * then the URIs) and KDE's cut-selection flag.
 */
class FilesClipboard
{
public:
    static constexpr const char* kUriList = "text/uri-list";
    static constexpr const char* kGnomeFiles = "x-special/gnome-copied-files";
    static constexpr const char* kKdeCut = "application/x-kde-cutselection";

    struct Files
    {
        QStringList paths;
        bool cut = false;
    };

    static std::unique_ptr<QMimeData> encode(const QStringList& paths, bool cut);
    // Local files only; nothing when the data names none.
    static std::optional<Files> decode(const QMimeData* data);
};

} // namespace norvo
