#pragma once

#include <optional>

#include <QString>

#include <QCoroTask>

class QWidget;

namespace norvo {

// Opens the installed editor above `from` on the file at `path`: a video in
// the video editor, anything else read and opened in the photo editor, whose
// JPEG is kept as a new work file. Completes with the path of the new file,
// or none when there are no editors, the user left without a new result (a
// video editor answering with the source itself made nothing new) or `from`
// went away meanwhile. The file at `path` is only read; failures (reading
// it, keeping the result) reach the caller.
QCoro::Task<std::optional<QString>> editedWorkFile(QWidget* from, QString path, bool isVideo);

} // namespace norvo
