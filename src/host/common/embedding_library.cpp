/*
 * Loads the application library and fills one function pointer per entry of the embedding function
 * list, stopping at the first that is missing.
 */
#include "host/common/embedding_library.h"

namespace norvo::host {

bool EmbeddingLibrary::load(const QString& path)
{
    m_library.setFileName(path);
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
// An entry called NorvoEngineCreate sets the member of that name from the symbol of that name. On
// failure the pointers after it stay unset, so none may be called unless load() returned true.
#define NORVO_RESOLVE(ret, name, params)                                                           \
    name = reinterpret_cast<ret(*) params>(m_library.resolve(#name));                              \
    if (!name) {                                                                                   \
        m_error = QStringLiteral("missing function " #name " in ") + path;                         \
        return false;                                                                              \
    }
    NORVO_EMBEDDING_FUNCTIONS(NORVO_RESOLVE)
#undef NORVO_RESOLVE
    return true;
}

} // namespace norvo::host
