#pragma once

#include <QtGlobal>

#include <exception>
#include <memory>

namespace corvane::remote {

// Raised where an operation of the agent reaches for what it works with
// after the agent went. The operation ends at that step; its request, which
// nobody reads any more, answers 503.
class AgentGone final : public std::exception {
public:
    const char* what() const noexcept override { return "The workspace agent has gone."; }
};

// How an operation of the agent (a project's start or stop) reaches a part
// of the agent or a service the agent works with. The operation may outlive
// the agent: it waits for the backend, a clone or code-server, and the agent
// may go meanwhile (with the app, or with a test's world), taking what the
// operation works with along. A link used after that raises AgentGone
// instead of reaching it, so no step has to ask after a wait whether the
// agent is still there.
template <typename T> class AgentLink final {
public:
    T* operator->() const { return &get(); }
    T& operator*() const { return get(); }

private:
    friend class AgentPresence;
    AgentLink(std::weak_ptr<const bool> there, T& target)
        : m_there(std::move(there))
        , m_target(&target)
    {
    }

    T& get() const
    {
        if (m_there.expired())
            throw AgentGone();
        return *m_target;
    }

    std::weak_ptr<const bool> m_there;
    T* m_target;
};

// The agent's presence for its operations: the links made here work while
// it lasts. The agent holds it, and it ends with the agent.
class AgentPresence final {
public:
    AgentPresence() = default;
    Q_DISABLE_COPY_MOVE(AgentPresence)

    template <typename T> AgentLink<T> link(T& target) const { return AgentLink<T>(m_there, target); }

private:
    std::shared_ptr<const bool> m_there = std::make_shared<const bool>(true);
};

} // namespace corvane::remote
