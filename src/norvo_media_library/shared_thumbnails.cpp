#include "norvo_media_library/shared_thumbnails.h"

#include <sys/stat.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace norvo {

namespace {
constexpr SharedThumbnails::SizeClass kClasses[] = {
    {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};
} // namespace

QString SharedThumbnails::root()
{
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

std::optional<SharedThumbnails::SizeClass> SharedThumbnails::classFor(int size)
{
    for (const SizeClass& sizeClass : kClasses) {
        if (size <= sizeClass.edge)
            return sizeClass;
    }
    return std::nullopt;
}

QByteArray SharedThumbnails::uriOf(const QString& path)
{
    // QUrl leaves some characters bare that other programs escape; the
    // format wants every byte outside the unreserved set and "/" escaped.
    const QByteArray bytes = QFile::encodeName(path);
    return QByteArrayLiteral("file://") + bytes.toPercentEncoding("/!$&'()*+,;=:@~");
}

QString SharedThumbnails::pathFor(const QString& path, const SizeClass& sizeClass)
{
    const QByteArray md5 = QCryptographicHash::hash(uriOf(path), QCryptographicHash::Md5).toHex();
    return root() + QLatin1Char('/') + QLatin1String(sizeClass.name) + QLatin1Char('/') +
           QString::fromLatin1(md5) + QStringLiteral(".png");
}

QImage SharedThumbnails::find(const QString& path, qint64 modifiedSeconds, int size)
{
    const auto sizeClass = classFor(size);
    if (!sizeClass)
        return {};
    QImageReader reader(pathFor(path, *sizeClass), "png");
    // The reader's own text lookup splits keys at their first colon, which
    // these keys hold: the decoded image carries them whole.
    const QImage image = reader.read();
    if (image.isNull() || image.text(QStringLiteral("Thumb::URI")).toUtf8() != uriOf(path) ||
        image.text(QStringLiteral("Thumb::MTime")).toLongLong() != modifiedSeconds)
        return {};
    return image;
}

bool SharedThumbnails::store(const QString& path, qint64 modifiedSeconds, qint64 fileSize, int size,
                             const QImage& picture)
{
    const auto sizeClass = classFor(size);
    if (!sizeClass || picture.isNull())
        return false;
    QImage image = picture;
    if (image.width() > sizeClass->edge || image.height() > sizeClass->edge)
        image = image.scaled(sizeClass->edge, sizeClass->edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(uriOf(path)));
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(modifiedSeconds));
    image.setText(QStringLiteral("Thumb::Size"), QString::number(fileSize));
    image.setText(QStringLiteral("Software"), QStringLiteral("Norvo Palen Files"));

    const QString target = pathFor(path, *sizeClass);
    const QString folder = QFileInfo(target).absolutePath();
    // Thumbnails show what the user's files hold: private to the user.
    if (!QDir().mkpath(folder))
        return false;
    ::chmod(QFile::encodeName(root()).constData(), 0700);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QImageWriter writer(&file, "png");
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace norvo
