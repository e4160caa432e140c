/*
 * Suspends coroutines on a signal that is sent once, by open() or by the destructor.
 */
#include "answer_gate.h"

#include <QCoroSignal>

namespace corvane::testing {

AnswerGate::AnswerGate(QObject* parent)
    : QObject(parent)
{
}

AnswerGate::~AnswerGate()
{
    open();
}

QCoro::Task<> AnswerGate::wait()
{
    if (m_open)
        co_return;
    ++m_waiting;
    co_await qCoro(this, &AnswerGate::opened);
}

void AnswerGate::open()
{
    if (m_open)
        return;
    // Set before the signal, so a resumed waiter that calls wait() again passes straight through.
    m_open = true;
    m_waiting = 0;
    Q_EMIT opened();
}

} // namespace corvane::testing

#include "moc_answer_gate.cpp"
