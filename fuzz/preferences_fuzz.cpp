// The preferences file's reader, fed any bytes. What it accepts must also
// survive a save: the file written for the entries read holds them all again.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "platform/preferences.h"

using norvo::Preferences;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto values = Preferences::readValues(bytes, &error);
    if (!values) {
        if (error.isEmpty()) {
            std::fprintf(stderr, "refused without saying why\n");
            std::abort();
        }
        return 0;
    }
    const auto again = Preferences::readValues(Preferences::fileBytes(*values));
    if (!again || *again != *values) {
        std::fprintf(stderr, "the saved file does not read back as what was read\n");
        std::abort();
    }
    return 0;
}
