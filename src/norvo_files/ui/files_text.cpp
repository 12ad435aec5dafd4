/*
 * Turns byte counts, file counts and folder totals into the text shown on rows, and passes icon
 * choices on to FileIcons. It keeps no state; dirLine builds its text from bytes and fileCount.
 */
#include "norvo_files/ui/files_text.h"

#include <cstring>

#include "norvo_ui/controls/group_digits.h"

namespace norvo {

namespace FilesText {

QString bytes(qint64 n)
{
    constexpr qint64 kb = 1024, mb = kb * 1024, gb = mb * 1024;
    if (n < kb)
        return QString::number(n) + QStringLiteral(" B");
    // One decimal is kept below 10 KB and none from there on: 1536 gives "1.5 KB" and 10240 gives
    // "10 KB".
    if (n < mb)
        return QString::number(double(n) / kb, 'f', n < 10 * kb ? 1 : 0) + QStringLiteral(" KB");
    if (n < gb)
        return QString::number(double(n) / mb, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(n) / gb, 'f', 1) + QStringLiteral(" GB");
}

QString fileCount(qint64 files)
{
    return groupDigits(files) + (files == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

QString dirLine(std::optional<FolderTotals> settled, std::optional<FolderTotals> soFar)
{
    // The order decides: an error wins over settled totals, and settled totals win over those of a
    // running walk.
    if (settled && settled->error)
        return QStringLiteral("Cannot be read: ") + QString::fromLocal8Bit(std::strerror(settled->error));
    if (settled)
        return bytes(settled->bytes) + QStringLiteral(" · ") + fileCount(settled->files);
    if (soFar)
        return QStringLiteral("Calculating… ") + bytes(soFar->bytes) + QStringLiteral(" · ")
               + fileCount(soFar->files) + QStringLiteral(" so far");
    return QStringLiteral("Calculating size…");
}

FileIcon folderIcon()
{
    return FileIcons::folder();
}

FileIcon iconFor(const QString& name)
{
    return FileIcons::forName(name);
}

} // namespace FilesText

} // namespace norvo
