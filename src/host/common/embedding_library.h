#pragma once

#include <QLibrary>
#include <QString>

#include <norvo/embedding.h>

namespace norvo::host {

/** @brief The application library loaded at run time, with its embedding functions resolved. */
class EmbeddingLibrary
{
public:
    // Loads the library and resolves every function; false (with the reason
    // in errorString()) when the file is missing or lacks a function.
    bool load(const QString& path);
    QString errorString() const { return m_error; }

#define NORVO_MEMBER(ret, name, params) ret(*name) params = nullptr;
    NORVO_EMBEDDING_FUNCTIONS(NORVO_MEMBER)
#undef NORVO_MEMBER

private:
    QLibrary m_library;
    QString m_error;
};

} // namespace norvo::host
