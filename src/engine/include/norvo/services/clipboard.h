#pragma once

#include <QByteArray>
#include <QString>

namespace norvo {

/** @brief The system clipboard as the app uses it: pictures in, a text check out. */
class Clipboard
{
public:
    static constexpr const char* kServiceName = "norvo.clipboard/1";

    virtual ~Clipboard() = default;

    // Puts the PNG picture on the clipboard, both as a picture and as
    // "image/png" bytes, so that programs that paste either kind get it.
    // False (with the reason in `error` when given) when the bytes are not a
    // readable PNG or the clipboard is unavailable.
    virtual bool writeImagePng(const QByteArray& png, QString* error = nullptr) = 0;

    // Whether the clipboard holds text that a paste would insert.
    virtual bool hasText() const = 0;
};

} // namespace norvo
