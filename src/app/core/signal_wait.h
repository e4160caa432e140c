#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <optional>

namespace corvane::core {

namespace detail {

// The awaiter of waitForSignal(). Whichever comes first, the signal or the
// limit, wakes it once and cuts the other; the coroutine then resumes from
// the event loop through a call that is dropped if the awaiter is gone.
class SignalWait final {
public:
    explicit SignalWait(std::optional<std::chrono::milliseconds> limit);
    ~SignalWait();
    Q_DISABLE_COPY_MOVE(SignalWait)

    template <typename Sender, typename Signal> void watch(const Sender* sender, Signal signal)
    {
        m_connection = QObject::connect(sender, signal, &m_context, [this] { wake(true); });
    }

    // (The awaiter is a handle of its own: GCC 12 copies an awaiter that is
    // awaited by name.)
    struct Awaiter {
        SignalWait* wait;
        bool await_ready() const noexcept { return wait->m_woken; }
        void await_suspend(std::coroutine_handle<> waiting) { wait->suspend(waiting); }
        bool await_resume() const noexcept { return wait->m_signalled; }
    };
    Awaiter operator co_await() noexcept { return Awaiter { this }; }

private:
    void suspend(std::coroutine_handle<> waiting);
    void wake(bool signalled);

    QObject m_context; // of the connections and of the queued resumption
    std::optional<std::chrono::milliseconds> m_limit;
    QTimer m_limitTimer;
    QMetaObject::Connection m_connection;
    std::coroutine_handle<> m_waiting;
    bool m_woken = false;
    bool m_signalled = false;
};

} // namespace detail

// Waits (without blocking) until the sender emits the signal, at most for the
// limit (none: no limit). True when the signal came first. The coroutine
// resumes from the event loop, never inside the signal, and once it has
// resumed nothing of the wait can reach it any more.
//
// Use it in place of qCoro(sender, signal, limit) and QCoro's waitFor*(...,
// limit): those take the signal through a queued call that they cannot take
// back. When the signal and the limit fall into the same turn of the event
// loop, the limit resumes the coroutine, and the queued call later runs into
// its freed frame (as long as the sender lives on, a crash).
template <typename Sender, typename Signal>
QCoro::Task<bool> waitForSignal(const Sender* sender, Signal signal, std::optional<std::chrono::milliseconds> limit)
{
    detail::SignalWait wait(limit);
    wait.watch(sender, signal);
    const bool signalled = co_await wait;
    co_return signalled;
}

} // namespace corvane::core
