#pragma once

#include <QString>

#include <QCoroTask>

namespace norvo {

/** @brief Opens local files with the application the desktop chose for their type. */
class UrlLauncher
{
public:
    static constexpr const char* kServiceName = "norvo.url_launcher/1";

    virtual ~UrlLauncher() = default;

    // True when the desktop took the file; false when the file does not
    // exist, no launcher is available, or the launcher reported failure.
    virtual QCoro::Task<bool> openFile(QString path) = 0;
};

} // namespace norvo
