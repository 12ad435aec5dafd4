#pragma once

#include <optional>

#include <QImage>
#include <QString>
#include <QtGlobal>

namespace norvo {

/** @brief The desktop's shared thumbnail cache: thumbnails other programs made are read, ours are written for them.
 *
 * A thumbnail lies under the cache folder's "thumbnails/<size class>/" as a
 * PNG named by the MD5 of the file's URI, and carries the URI and the
 * file's modification time, so a changed file is never shown with an old
 * picture. */
class SharedThumbnails
{
public:
    // The folder holding the size classes: $XDG_CACHE_HOME/thumbnails, by
    // default ~/.cache/thumbnails.
    static QString root();

    // The size class that holds pictures of at least `size` pixels on their
    // longer side ("normal" 128, "large" 256, "x-large" 512, "xx-large"
    // 1024), and its edge; none above 1024.
    struct SizeClass
    {
        const char* name;
        int edge;
    };
    static std::optional<SizeClass> classFor(int size);

    // The file:// URI of a local path, escaped as the format asks.
    static QByteArray uriOf(const QString& path);
    // root() + "/<class>/" + md5(uri) + ".png".
    static QString pathFor(const QString& path, const SizeClass& sizeClass);

    // A thumbnail of the file for `size` whose URI and modification time
    // (whole seconds) match; a null image when there is none. Blocking.
    static QImage find(const QString& path, qint64 modifiedSeconds, int size);
    // Writes `picture` (at most the class's edge on its longer side) as the
    // file's thumbnail for `size`, through a temporary file and a rename,
    // readable by the user alone. False when it could not be written.
    // Blocking.
    static bool store(const QString& path, qint64 modifiedSeconds, qint64 fileSize, int size,
                      const QImage& picture);

    // Files no thumbnail could be made of are marked under
    // "fail/norvo-palen-files/", with the same keys, so that a broken file
    // is not decoded again on every look until it changes.
    static QString failurePathFor(const QString& path);
    // True when the file, as it is now (same modification time), was marked.
    static bool failedBefore(const QString& path, qint64 modifiedSeconds);
    // Marks this version of the file; false when the mark could not be written.
    static bool storeFailure(const QString& path, qint64 modifiedSeconds, qint64 fileSize);
};

} // namespace norvo
