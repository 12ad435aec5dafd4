#pragma once

#include <QCoroTask>

namespace norvo {

// Lets `task` run on with nobody waiting for it: a failure that would
// otherwise vanish is written to the debug log under `logPrefix`.
void detach(QCoro::Task<void> task, const char* logPrefix);

} // namespace norvo
