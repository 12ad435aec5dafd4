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

// Failures are kept per program: another program may read what we cannot.
constexpr char kFailFolder[] = "fail/norvo-palen-files";

QString md5Name(const QString& path)
{
    return QString::fromLatin1(
               QCryptographicHash::hash(SharedThumbnails::uriOf(path), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

// The image read from `file` when it speaks of this version of the file.
QImage readMatching(const QString& file, const QString& path, qint64 modifiedSeconds)
{
    QImageReader reader(file, "png");
    // The reader's own text lookup splits keys at their first colon, which
    // these keys hold: the decoded image carries them whole.
    const QImage image = reader.read();
    if (image.isNull() || image.text(QStringLiteral("Thumb::URI")).toUtf8() != SharedThumbnails::uriOf(path) ||
        image.text(QStringLiteral("Thumb::MTime")).toLongLong() != modifiedSeconds)
        return {};
    return image;
}

// Writes `image` with the keys of this version of the file to `target`,
// through a temporary file and a rename, readable by the user alone.
bool writeKeyed(const QString& target, QImage image, const QString& path, qint64 modifiedSeconds,
                qint64 fileSize)
{
    image.setText(QStringLiteral("Thumb::URI"), QString::fromUtf8(SharedThumbnails::uriOf(path)));
    image.setText(QStringLiteral("Thumb::MTime"), QString::number(modifiedSeconds));
    image.setText(QStringLiteral("Thumb::Size"), QString::number(fileSize));
    image.setText(QStringLiteral("Software"), QStringLiteral("Norvo Palen Files"));
    const QString folder = QFileInfo(target).absolutePath();
    // Thumbnails show what the user's files hold: private to the user.
    if (!QDir().mkpath(folder))
        return false;
    for (QString at = folder; at.startsWith(SharedThumbnails::root()); at = QFileInfo(at).absolutePath())
        ::chmod(QFile::encodeName(at).constData(), 0700);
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
    return root() + QLatin1Char('/') + QLatin1String(sizeClass.name) + QLatin1Char('/') + md5Name(path);
}

QString SharedThumbnails::failurePathFor(const QString& path)
{
    return root() + QLatin1Char('/') + QLatin1String(kFailFolder) + QLatin1Char('/') + md5Name(path);
}

QImage SharedThumbnails::find(const QString& path, qint64 modifiedSeconds, int size)
{
    const auto sizeClass = classFor(size);
    if (!sizeClass)
        return {};
    return readMatching(pathFor(path, *sizeClass), path, modifiedSeconds);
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
    return writeKeyed(pathFor(path, *sizeClass), std::move(image), path, modifiedSeconds, fileSize);
}

bool SharedThumbnails::failedBefore(const QString& path, qint64 modifiedSeconds)
{
    return !readMatching(failurePathFor(path), path, modifiedSeconds).isNull();
}

bool SharedThumbnails::storeFailure(const QString& path, qint64 modifiedSeconds, qint64 fileSize)
{
    QImage mark(1, 1, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    return writeKeyed(failurePathFor(path), std::move(mark), path, modifiedSeconds, fileSize);
}

} // namespace norvo
