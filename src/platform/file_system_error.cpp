/*
 * Builds what() as "message path" in the base class first, before both strings are moved into
 * members.
 */
#include "platform/file_system_error.h"

#include <utility>

namespace norvo {

FileSystemError::FileSystemError(QString message, QString path, int code)
    : std::runtime_error(QString(message % QStringLiteral(" ") % path).toStdString()),
      m_message(std::move(message)), m_path(std::move(path)), m_code(code)
{
}

} // namespace norvo
