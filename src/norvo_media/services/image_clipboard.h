#pragma once

#include <QByteArray>

#include <QCoroTask>

namespace norvo {

/** @brief Puts a photo on the system clipboard as a PNG picture. */
class ImageClipboard
{
public:
    // True once the picture is on the clipboard. Never throws: a failure
    // (unreadable bytes, no clipboard) is logged as "clipboard image" and
    // gives false.
    static QCoro::Task<bool> write(QByteArray bytes);

    // The bytes as PNG: PNG bytes unchanged, any other picture format the
    // decoder reads (its first frame) encoded as PNG, off the UI thread.
    // Throws std::runtime_error when the bytes do not decode or encode.
    static QCoro::Task<QByteArray> png(QByteArray bytes);

    // Whether the bytes look like PNG: more than 8 bytes beginning with
    // 0x89 "PNG". Only the start of the signature is looked at.
    static bool isPng(const QByteArray& bytes);
};

} // namespace norvo
