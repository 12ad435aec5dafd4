#pragma once

#include <optional>

#include <QString>

#include <QCoroTask>

#include "norvo_media/services/media_library.h"

class QWidget;

namespace norvo {

class PhotoFiler;

/**
 * Shares the item's local file through the desktop's share service, anchored
 * at the context's rectangle on screen. Failures go to the message bar, and
 * only while the context is still shown.
 */
QCoro::Task<void> shareFilerItem(QWidget* context, LibraryItem item, PhotoFiler& filer);

// The same with the item's file already looked up (or found missing), as the
// viewer has it.
QCoro::Task<void> shareFilerItem(QWidget* context, LibraryItem item, PhotoFiler& filer,
                                 std::optional<QString> file);

} // namespace norvo
