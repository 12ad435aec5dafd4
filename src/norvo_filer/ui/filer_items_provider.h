#pragma once

#include <functional>

#include <QList>

#include "norvo_media/services/media_library.h"

namespace norvo {

/**
 * The items a filer page goes through. A function rather than a list: the
 * grid asks it again on every change so it follows the filer, while the
 * cards ask it once.
 */
using FilerItemsProvider = std::function<QList<LibraryItem>()>;

} // namespace norvo
