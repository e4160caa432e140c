#pragma once

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <optional>
#include <vector>

class QNetworkReply;

namespace corvane::core {

namespace detail {

// The awaiter of waitForSignal() and its kin. Whichever comes first, one of
// the signals watched or the limit, wakes it once and cuts the others; the
// coroutine then resumes from the event loop through a call that is dropped
// if the awaiter is gone.
class SignalWait final {
public:
    explicit SignalWait(std::optional<std::chrono::milliseconds> limit);
    ~SignalWait();
    Q_DISABLE_COPY_MOVE(SignalWait)

    template <typename Sender, typename Signal> void watch(const Sender* sender, Signal signal)
    {
        m_connections.push_back(QObject::connect(sender, signal, &m_context, [this] { wake(true); }));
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
    std::vector<QMetaObject::Connection> m_connections;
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
//
// This is also how a coroutine waits for an object it owns: QCoro's own
// awaiters (co_await on a reply, a timer, a socket's connect) resume it
// inside the object's signal, and when the coroutine then ends, it destroys
// the object while Qt is still inside that signal.
template <typename Sender, typename Signal>
QCoro::Task<bool> waitForSignal(const Sender* sender, Signal signal, std::optional<std::chrono::milliseconds> limit)
{
    detail::SignalWait wait(limit);
    wait.watch(sender, signal);
    const bool signalled = co_await wait;
    co_return signalled;
}

// As waitForSignal(), for the first of two signals of the sender (a
// success and a failure).
template <typename Sender, typename First, typename Second>
QCoro::Task<bool> waitForEitherSignal(
    const Sender* sender, First first, Second second, std::optional<std::chrono::milliseconds> limit)
{
    detail::SignalWait wait(limit);
    wait.watch(sender, first);
    wait.watch(sender, second);
    const bool signalled = co_await wait;
    co_return signalled;
}

// Waits (without blocking) for the time, and resumes from the event loop.
// In place of QCoro::sleepFor(), whose timer belongs to its coroutine and
// ends inside its own timeout signal.
QCoro::Task<> sleepFor(std::chrono::milliseconds time);

// Waits until the reply finished (at once when it has), resuming from the
// event loop: after that the reply may be deleted. (QCoro's co_await on a
// reply resumes inside its finished signal, and Qt's abort() of the reply
// still uses it after that signal.)
QCoro::Task<> waitForReplyEnd(QNetworkReply* reply);

} // namespace corvane::core
