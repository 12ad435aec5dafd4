#pragma once

#include <QByteArray>
#include <QString>

namespace norvo {

// The media tools' own file steps, blocking: call them off the UI thread.
// Failures throw FileSystemError with the system's message and the path.

// Throws the FileSystemError of the errno `code` about `path`.
[[noreturn]] void throwFileError(const QString& path, int code);

// Makes the folder with its missing parents.
void makeFolder(const QString& folder);

// Writes the bytes to `path` (made or emptied) and flushes them to the disk
// before returning, so that another process may read the file right after.
// A file left half written by a failure is removed.
void writeFileFlushed(const QString& path, const QByteArray& bytes);

// "clip (2).mp4" for n = 2: the number goes before the extension, and a
// leading dot starts a hidden name, not an extension.
QString numberedName(const QString& name, int n);

// The "Camera" folder of the user's Pictures folder (photos) or Videos
// folder (videos): the desktop's user folders, by their default names when
// none are set. Not made by this call. Throws when there is no such folder.
QString userCameraFolder(bool isVideo);

// Copies the file at `source` into `folder` (made when missing) as `name`,
// or as the first numbered name that is free when it is taken, and returns
// the new path. The copy is written under a hidden temporary name, flushed,
// and only then given its name, which never replaces a file: a half-copied
// file never shows under a real name. The source is only read.
QString copyUnderFreeName(const QString& source, const QString& folder, const QString& name);

} // namespace norvo
