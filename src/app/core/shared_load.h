#pragma once

#include "signal_wait.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace corvane::core {

// What a shared load leaves behind once it has ended.
enum class SharedLoadResult {
    // Later callers get the same value (or error) without a new load.
    kept,
    // The next caller starts a new load.
    dropped,
};

namespace detail {

// The end of one load, which the callers that joined it wait for.
class SharedLoadEnd final : public QObject {
    Q_OBJECT
public:
    bool hasEnded() const { return m_ended; }
    void end();

Q_SIGNALS:
    void ended();

private:
    bool m_ended = false;
};

} // namespace detail

// One load, many waiters: the first caller for a key starts the load and
// awaits it; callers that come while it runs join it and get the same value
// or the same error, from the event loop once it has ended. A result is kept
// for the key or dropped as the owner chooses. Main thread only.
//
// The load may be a lambda with captures: it is held until the load ends.
// The owner may go while a load runs; its waiters still get the result, and
// nothing of the owner is touched after that (the load itself must not
// touch a gone owner either).
template <typename T, typename Key = std::monostate> class SharedLoad final {
public:
    using Load = std::function<QCoro::Task<T>()>;

    explicit SharedLoad(SharedLoadResult result)
        : m_result(result)
    {
    }
    Q_DISABLE_COPY_MOVE(SharedLoad)

    // The result of the load of the key: the kept one, the running one's, or
    // that of the given load, started now.
    QCoro::Task<T> get(Key key, Load load);
    QCoro::Task<T> get(Load load)
        requires std::is_same_v<Key, std::monostate>
    {
        return get(Key(), std::move(load));
    }

    // Leaves the running load of the key: those who joined it still get its
    // result, and the next caller starts a new load.
    void forget(const Key& key) { m_outcomes->erase(key); }

    bool isRunning(const Key& key) const
    {
        const auto found = m_outcomes->find(key);
        return found != m_outcomes->end() && !found->second->end.hasEnded();
    }
    bool isRunning() const
        requires std::is_same_v<Key, std::monostate>
    {
        return isRunning(Key());
    }

private:
    struct Outcome {
        detail::SharedLoadEnd end;
        std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
        std::exception_ptr error;
    };
    // Shared with the running loads, which forget a dropped result only
    // while the owner is there.
    using Outcomes = std::map<Key, std::shared_ptr<Outcome>>;

    SharedLoadResult m_result;
    std::shared_ptr<Outcomes> m_outcomes = std::make_shared<Outcomes>();
};

template <typename T, typename Key> QCoro::Task<T> SharedLoad<T, Key>::get(Key key, Load load)
{
    std::shared_ptr<Outcome> outcome;
    if (const auto found = m_outcomes->find(key); found != m_outcomes->end())
        outcome = found->second;
    if (!outcome) {
        outcome = std::make_shared<Outcome>();
        m_outcomes->emplace(key, outcome);
        // From here on the owner may be gone whenever the load has waited.
        const std::weak_ptr<Outcomes> outcomes = m_outcomes;
        const SharedLoadResult result = m_result;
        try {
            QCoro::Task<T> loading = load();
            if constexpr (std::is_void_v<T>) {
                co_await std::move(loading);
                outcome->value.emplace();
            } else {
                T value = co_await std::move(loading);
                outcome->value.emplace(std::move(value));
            }
        } catch (...) {
            outcome->error = std::current_exception();
        }
        const std::shared_ptr<Outcomes> live = outcomes.lock();
        if (result == SharedLoadResult::dropped && live) {
            const auto found = live->find(key);
            if (found != live->end() && found->second == outcome)
                live->erase(found);
        }
        outcome->end.end();
    } else if (!outcome->end.hasEnded()) {
        const bool ended = co_await waitForSignal(&outcome->end, &detail::SharedLoadEnd::ended, std::nullopt);
        Q_UNUSED(ended)
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if constexpr (!std::is_void_v<T>) {
        // A copy for each caller: QCoro moves from the value handed to
        // co_return.
        T value = *outcome->value;
        co_return value;
    }
}

} // namespace corvane::core
