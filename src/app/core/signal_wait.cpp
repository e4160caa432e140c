/*
 * Parks a coroutine until a watched signal or the time limit calls wake(), which records which
 * came first and queues the resumption. The limit starts counting in suspend(), not when the wait
 * is built.
 */
#include "signal_wait.h"

#include "queued_calls.h"

#include <QNetworkReply>

namespace corvane::core::detail {

SignalWait::SignalWait(std::optional<std::chrono::milliseconds> limit)
    : m_limit(limit)
{
    m_limitTimer.setSingleShot(true);
    QObject::connect(&m_limitTimer, &QTimer::timeout, &m_context, [this] { wake(false); });
}

SignalWait::~SignalWait()
{
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
}

void SignalWait::suspend(std::coroutine_handle<> waiting)
{
    m_waiting = waiting;
    if (m_limit)
        m_limitTimer.start(*m_limit);
}

void SignalWait::wake(bool signalled)
{
    // The first wake decides the result; a later one must not resume the handle again.
    if (m_woken)
        return;
    m_woken = true;
    m_signalled = signalled;
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    m_limitTimer.stop();
    // Without a handle the coroutine has not suspended yet; await_ready() then sees m_woken and it
    // carries on at once.
    if (m_waiting)
        QueuedCalls::post(&m_context, [this] { m_waiting.resume(); });
}

} // namespace corvane::core::detail

namespace corvane::core {

QCoro::Task<> sleepFor(std::chrono::milliseconds time)
{
    // No signal is watched, so only the limit can end this wait.
    detail::SignalWait wait(time);
    co_await wait;
}

QCoro::Task<> waitForReplyEnd(QNetworkReply* reply)
{
    if (!reply->isFinished())
        co_await waitForSignal(reply, &QNetworkReply::finished, std::nullopt);
}

} // namespace corvane::core
