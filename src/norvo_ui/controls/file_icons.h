#pragma once

#include <optional>

#include <QColor>
#include <QString>

#include "norvo_ui/theme/icon_font.h"

namespace norvo {

/** @brief An icon of a file or folder row: a symbol of the icon font, its colour (none: the text
 *  colour) and its style. */
struct FileIcon
{
    QString symbol;
    std::optional<QColor> colour;
    IconFont::Style style = IconFont::Style::outlined;
    bool operator==(const FileIcon&) const = default;
};

/** @brief The icons of file and folder rows, shared by every list of files
 *  (the Files tab, the Trash), so one item looks the same wherever it shows. */
namespace FileIcons {

// The amber of folder icons in lists and trees.
inline constexpr QRgb kFolderAmber = 0xFFFFA000;

// A folder's icon, and a file's by its extension (the whole name when it
// has no "."; so a file called "zip" looks zipped).
FileIcon folder();
FileIcon forName(const QString& name);

} // namespace FileIcons

} // namespace norvo
