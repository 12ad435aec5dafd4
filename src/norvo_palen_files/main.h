#pragma once

namespace norvo {
class Engine;
}

namespace norvo::palen {

// The entry routine of the application code, run by the engine once.
void main(Engine& engine);

} // namespace norvo::palen
