/*
 * Carries file paths and the choice of copy or cut through clipboard data. Encoding writes the
 * same files in several formats at once, so a reader can take the one it knows. Decoding tries the
 * GNOME format first, which holds verb and files together, and turns to the URI list with KDE's
 * flag when that gave no local path.
 */
#include "norvo_files/ui/files_clipboard.h"

#include <QMimeData>
#include <QUrl>

namespace norvo {

namespace {

// Keeps the order but drops URLs of other schemes, so the result can be shorter than the input.
QStringList localPaths(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    return paths;
}

} // namespace

std::unique_ptr<QMimeData> FilesClipboard::encode(const QStringList& paths, bool cut)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    QByteArray gnome = cut ? QByteArrayLiteral("cut") : QByteArrayLiteral("copy");
    for (const QString& path : paths) {
        const QUrl url = QUrl::fromLocalFile(path);
        urls.append(url);
        gnome += '\n' + url.toEncoded();
    }
    data->setUrls(urls); // text/uri-list
    data->setData(QString::fromLatin1(kGnomeFiles), gnome);
    data->setData(QString::fromLatin1(kKdeCut),
                  cut ? QByteArrayLiteral("1") : QByteArrayLiteral("0"));
    // Pasted into a text field, the files read as their paths.
    data->setText(paths.join(QLatin1Char('\n')));
    return data;
}

std::optional<FilesClipboard::Files> FilesClipboard::decode(const QMimeData* data)
{
    if (!data)
        return std::nullopt;
    Files files;
    const QString gnomeType = QString::fromLatin1(kGnomeFiles);
    if (data->hasFormat(gnomeType)) {
        // The first line says what to do; every other non-empty line is a URI.
        const QList<QByteArray> lines = data->data(gnomeType).split('\n');
        if (!lines.isEmpty()) {
            const QByteArray verb = lines.first().trimmed();
            if (verb == "cut" || verb == "copy") {
                files.cut = verb == "cut";
                QList<QUrl> urls;
                for (qsizetype i = 1; i < lines.size(); ++i)
                    if (!lines.at(i).trimmed().isEmpty())
                        urls.append(QUrl::fromEncoded(lines.at(i).trimmed()));
                files.paths = localPaths(urls);
            }
        }
    }
    if (files.paths.isEmpty() && data->hasUrls()) {
        files.paths = localPaths(data->urls());
        // Replaces what the GNOME verb may have set; a missing flag reads as empty bytes and so
        // means copy.
        files.cut = data->data(QString::fromLatin1(kKdeCut)).trimmed() == "1";
    }
    if (files.paths.isEmpty())
        return std::nullopt;
    return files;
}

} // namespace norvo
