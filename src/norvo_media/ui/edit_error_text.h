#pragma once

#include <exception>

#include <QString>

namespace norvo {

// What the user reads after "Could not save the edit: ": a media error's own
// sentence, a file-system error's message with its path, else the error's text.
QString editErrorText(const std::exception& error);

} // namespace norvo
