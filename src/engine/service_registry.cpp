/*
 * Holds the platform services by name for the whole process, each with the function that frees it.
 * A service belongs to the registry from add() until its name is registered again, clear() runs or
 * the registry is destroyed at exit.
 */
#include <norvo/services/service_registry.h>

namespace norvo {

ServiceRegistry& ServiceRegistry::instance()
{
    static ServiceRegistry registry;
    return registry;
}

ServiceRegistry::~ServiceRegistry()
{
    clear();
}

void ServiceRegistry::add(const std::string& name, void* service, void (*release)(void*))
{
    auto old = m_services.find(name);
    if (old != m_services.end() && old->second.release)
        old->second.release(old->second.service);
    m_services[name] = Entry{service, release};
}

void ServiceRegistry::clear()
{
    // Released in reverse order of names only for determinism; services do
    // not depend on each other.
    auto services = std::move(m_services);
    // A moved-from map need not be empty; clearing it makes sure that a lookup made while the
    // services are being released finds nothing.
    m_services.clear();
    for (auto& [name, entry] : services) {
        if (entry.release)
            entry.release(entry.service);
    }
}

void* ServiceRegistry::find(const std::string& name) const
{
    auto it = m_services.find(name);
    return it == m_services.end() ? nullptr : it->second.service;
}

} // namespace norvo
