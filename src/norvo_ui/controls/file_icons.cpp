/*
 * Picks a row's icon: a fixed one for folders, and for files one looked up by the lower-cased text
 * after the last dot.
 */
#include "norvo_ui/controls/file_icons.h"

#include <initializer_list>

#include <QHash>

namespace norvo {

namespace FileIcons {

FileIcon folder()
{
    // Filled, so folders stand out from the outlined file symbols among them.
    return {QStringLiteral("folder"), QColor::fromRgba(kFolderAmber), IconFont::Style::filled};
}

FileIcon forName(const QString& name)
{
    // Built once, on the first call, and then kept. Keys must be lower case without a dot, because
    // the lookup text is made so below.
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
    // "a.tar.GZ" gives "gz" and so "folder_zip"; "notes." gives an empty text, which is not in the
    // map and falls back to "draft".
    const QString ext = (dot < 0 ? name : name.mid(dot + 1)).toLower();
    return {kByExtension.value(ext, QStringLiteral("draft")), std::nullopt};
}

} // namespace FileIcons

} // namespace norvo
