#pragma once

#include <norvo/embedding.h>

namespace norvo::host {

// Hands each of the seven platform plug-ins its registrar from the engine,
// in the order the application code expects them.
void registerPlugins(NorvoEngineRef engine);

} // namespace norvo::host
