// The Photo Filer's reader of its stored state ("filer.state" in the
// preferences), fed any text. Whatever it reads, also in part before a key of
// the wrong kind stops it, is saved as a stored form it reads back whole and
// unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <QByteArray>
#include <QString>

#include "norvo_filer/services/photo_filer.h"

using norvo::PhotoFiler;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stored form reaches the reader as a preferences string.
    const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    PhotoFiler filer;
    try {
        PhotoFiler::readStoredState(stored, filer);
    } catch (const std::exception&) {
        // Refused, maybe after some keys: what was read is saved all the same.
    }
    const QString saved = filer.stateText();
    PhotoFiler again;
    try {
        PhotoFiler::readStoredState(saved, again);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the saved form is refused: %s\n", e.what());
        std::abort();
    }
    if (again.stateText() != saved) {
        std::fprintf(stderr, "the saved form does not read back as itself\n");
        std::abort();
    }
    return 0;
}
