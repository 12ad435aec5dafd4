#pragma once

#include <optional>

#include <QCoroTask>

#include "norvo_media/services/text_choice.h"

class QWidget;

namespace norvo {

/**
 * Asks for a text to lay over a picture, with its colour, box and size, in a
 * bottom sheet with a live preview. `start` is the text being changed, none
 * for a new one. Completes with the choice; none when cancelled, or when a
 * new text was left empty; a choice with an empty text when a changed text
 * was cleared or removed (the caller removes it).
 */
QCoro::Task<std::optional<TextChoice>> askForText(QWidget* context,
                                                  std::optional<TextChoice> start = std::nullopt);

} // namespace norvo
