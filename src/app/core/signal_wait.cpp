#include "signal_wait.h"

#include "queued_calls.h"

namespace corvane::core::detail {

SignalWait::SignalWait(std::optional<std::chrono::milliseconds> limit)
    : m_limit(limit)
{
    m_limitTimer.setSingleShot(true);
    QObject::connect(&m_limitTimer, &QTimer::timeout, &m_context, [this] { wake(false); });
}

SignalWait::~SignalWait()
{
    QObject::disconnect(m_connection);
}

void SignalWait::suspend(std::coroutine_handle<> waiting)
{
    m_waiting = waiting;
    if (m_limit)
        m_limitTimer.start(*m_limit);
}

void SignalWait::wake(bool signalled)
{
    if (m_woken)
        return;
    m_woken = true;
    m_signalled = signalled;
    QObject::disconnect(m_connection);
    m_limitTimer.stop();
    if (m_waiting)
        QueuedCalls::post(&m_context, [this] { m_waiting.resume(); });
}

} // namespace corvane::core::detail
