#pragma once

#include <string>
#include <vector>

namespace norvo::host {

/** @brief What the host tells the engine about the application it runs. */
struct Project
{
    // Relative to the program's folder; the engine resolves them.
    std::string assetsPath = "data\\assets";
    std::string icuDataPath = "data\\icudtl.dat";
    std::string appLibraryPath = "data\\app.so";
    // UTF-8, for the application code's entry routine.
    std::vector<std::string> arguments;
};

} // namespace norvo::host
