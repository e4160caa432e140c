#include "queued_calls.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <iterator>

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
    QElapsedTimer turn;
    turn.start();
    std::size_t done = 0;
    while (done < calls.size() && (done == 0 || turn.elapsed() < turnSliceMs)) {
        Call& call = calls[done++];
        if (call.context)
            call.run();
    }
    if (done < calls.size()) {
        // The rest waits for the next turn, ahead of the calls queued
        // meanwhile (which have posted their event already, if any).
        if (m_calls.empty())
            QMetaObject::invokeMethod(this, &QueuedCalls::runAll, Qt::QueuedConnection);
        m_calls.insert(m_calls.begin(), std::make_move_iterator(calls.begin() + qsizetype(done)),
            std::make_move_iterator(calls.end()));
        return;
    }
    // The list's memory serves the next turn.
    calls.clear();
    if (m_calls.empty())
        m_calls.swap(calls);
}

} // namespace corvane::core

#include "moc_queued_calls.cpp"
