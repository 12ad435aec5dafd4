#include "norvo_files/ui/files_text.h"

#include <cstring>

#include <QHash>

#include "norvo_ui/controls/group_digits.h"

namespace norvo {

namespace FilesText {

QString bytes(qint64 n)
{
    constexpr qint64 kb = 1024, mb = kb * 1024, gb = mb * 1024;
    if (n < kb)
        return QString::number(n) + QStringLiteral(" B");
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
    return {QStringLiteral("folder"), QColor::fromRgba(kFolderAmber)};
}

FileIcon iconFor(const QString& name)
{
    static const QHash<QString, QString> kByExtension = [] {
        QHash<QString, QString> map;
        const struct
        {
            const char* symbol;
            std::initializer_list<const char*> extensions;
        } kinds[] = {
            {"image", {"jpg", "jpeg", "png", "gif", "webp", "heic", "bmp"}},
            {"movie", {"mp4", "mov", "mkv", "webm", "3gp"}},
            {"music_note", {"mp3", "m4a", "wav", "ogg", "flac", "aac"}},
            {"picture_as_pdf", {"pdf"}},
            {"folder_zip", {"zip", "rar", "7z", "tar", "gz"}},
            {"android", {"apk"}},
            {"description", {"txt", "md", "log", "csv", "json"}},
        };
        for (const auto& kind : kinds)
            for (const char* ext : kind.extensions)
                map.insert(QString::fromLatin1(ext), QString::fromLatin1(kind.symbol));
        return map;
    }();
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = (dot < 0 ? name : name.mid(dot + 1)).toLower();
    return {kByExtension.value(ext, QStringLiteral("draft")), std::nullopt};
}

} // namespace FilesText

} // namespace norvo
