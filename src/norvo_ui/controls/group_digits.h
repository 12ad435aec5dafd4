#pragma once

#include <QString>
#include <QtGlobal>

namespace norvo {

/** A whole number with "," between groups of three digits from the right, "-" first when negative: -1,000. */
QString groupDigits(qint64 value);

} // namespace norvo
