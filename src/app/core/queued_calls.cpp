#include "queued_calls.h"

#include <QCoreApplication>

#include <utility>

namespace corvane::core {

QueuedCalls& QueuedCalls::instance()
{
    static QueuedCalls calls;
    return calls;
}

void QueuedCalls::post(QObject* context, std::function<void()> call)
{
    QueuedCalls& calls = instance();
    if (calls.m_calls.empty())
        QMetaObject::invokeMethod(&calls, &QueuedCalls::runAll, Qt::QueuedConnection);
    calls.m_calls.push_back({ context, std::move(call) });
}

void QueuedCalls::runAll()
{
    // Calls queued while these run wait for the next turn.
    std::vector<Call> calls;
    calls.swap(m_calls);
    for (Call& call : calls) {
        if (call.context)
            call.run();
    }
    // The list's memory serves the next turn.
    calls.clear();
    if (m_calls.empty())
        m_calls.swap(calls);
}

} // namespace corvane::core

#include "moc_queued_calls.cpp"
