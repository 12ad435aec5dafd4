#pragma once

#include <stdexcept>

#include <QString>

namespace norvo {

/** @brief A failure of the file system, with the message and the path it concerns. */
class FileSystemError : public std::runtime_error
{
public:
    FileSystemError(QString message, QString path, int code = 0);

    QString message() const { return m_message; }
    QString path() const { return m_path; }
    // errno when the failure came from the system, else 0.
    int code() const { return m_code; }

private:
    QString m_message;
    QString m_path;
    int m_code;
};

} // namespace norvo
