#include "service_registry.h"

#include <QString>

namespace corvane::core {

ServiceRegistry::~ServiceRegistry()
{
    clear();
}

void* ServiceRegistry::instance(std::type_index type)
{
    const auto it = m_entries.find(type);
    if (it == m_entries.end())
        throw std::logic_error(std::string("service not registered: ") + type.name());
    Entry& entry = it->second;
    if (!entry.instance) {
        // Built on the event loop at the first lookup, so never twice.
        auto factory = std::move(entry.factory);
        entry.factory = nullptr;
        Holder built = factory();
        // The factory may itself look other services up; find the entry again.
        Entry& again = m_entries.at(type);
        again.instance = std::move(built);
        m_order.push_back(type);
        return again.instance.get();
    }
    return entry.instance.get();
}

void ServiceRegistry::clear()
{
    while (!m_order.empty()) {
        const std::type_index type = m_order.back();
        m_order.pop_back();
        const auto it = m_entries.find(type);
        if (it != m_entries.end())
            it->second.instance.reset();
    }
    m_entries.clear();
}

ServiceRegistry& di()
{
    // Never destroyed by the exit handlers: the services end with clear(),
    // called when the hosting view or the application object goes, while
    // every static they touch still stands. A process that exits from inside
    // the event loop (Qt's X11 plugin when the display goes away) leaves them
    // to its end: destroyed among the statics, they would run after those
    // constructed later (statics go in the reverse order of their making).
    static ServiceRegistry* const registry = new ServiceRegistry;
    return *registry;
}

} // namespace corvane::core
