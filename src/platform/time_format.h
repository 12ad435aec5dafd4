#pragma once

#include <QString>
#include <QTime>

namespace norvo {

// Times shown to the user read in the en-US 12-hour form ("8:00 PM"),
// whatever the desktop's clock setting.
QString formatTimeOfDay(const QTime& time);

} // namespace norvo
