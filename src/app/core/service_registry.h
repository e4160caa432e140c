#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace corvane::core {

// The process-wide service registry. Services are registered once at start-up,
// as singletons or as lazily built singletons, and looked up by type. They
// live until the registry is cleared, when the hosting view or the
// application object goes away; an exit from inside the event loop leaves
// them to the end of the process.
class ServiceRegistry final {
public:
    ServiceRegistry() = default;
    ~ServiceRegistry();
    Q_DISABLE_COPY_MOVE(ServiceRegistry)

    template <typename T> void registerSingleton(std::unique_ptr<T> service)
    {
        Q_ASSERT(service);
        if (isRegistered<T>())
            return;
        Entry& entry = m_entries[typeid(T)];
        entry.instance = Holder(service.release(), [](void* p) { delete static_cast<T*>(p); });
        m_order.push_back(typeid(T));
    }

    template <typename T> void registerLazySingleton(std::function<std::unique_ptr<T>()> factory)
    {
        if (isRegistered<T>())
            return;
        Entry& entry = m_entries[typeid(T)];
        entry.factory = [factory = std::move(factory)]() {
            return Holder(factory().release(), [](void* p) { delete static_cast<T*>(p); });
        };
    }

    template <typename T> bool isRegistered() const { return m_entries.count(typeid(T)) != 0; }

    // Looking up a type that was never registered is a programming error.
    template <typename T> T& get() { return *static_cast<T*>(instance(typeid(T))); }

    // Destroys the services, the last registered (or built) first.
    void clear();

private:
    using Holder = std::unique_ptr<void, void (*)(void*)>;
    struct Entry {
        Holder instance { nullptr, [](void*) {} };
        std::function<Holder()> factory;
    };

    void* instance(std::type_index type);

    std::unordered_map<std::type_index, Entry> m_entries;
    std::vector<std::type_index> m_order; // order in which instances came to exist
};

// The registry of this process.
ServiceRegistry& di();

} // namespace corvane::core
