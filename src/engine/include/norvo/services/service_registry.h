#pragma once

#include <map>
#include <memory>
#include <string>

namespace norvo {

/** @brief The platform services that plug-ins registered, looked up by interface. */
class ServiceRegistry
{
public:
    static ServiceRegistry& instance();

    ~ServiceRegistry();

    void add(const std::string& name, void* service, void (*release)(void*));
    void clear();

    template<typename Interface>
    Interface* get() const
    {
        return static_cast<Interface*>(find(Interface::kServiceName));
    }

    // Registers an object the caller made; used by tests to install fakes.
    template<typename Interface>
    void put(std::unique_ptr<Interface> service)
    {
        add(Interface::kServiceName, service.release(),
            [](void* p) { delete static_cast<Interface*>(p); });
    }

private:
    void* find(const std::string& name) const;

    struct Entry
    {
        void* service = nullptr;
        void (*release)(void*) = nullptr;
    };
    std::map<std::string, Entry> m_services;
};

} // namespace norvo
