/*
 * Lets starts with the same key share one run and its answer. A new start first asks whether it
 * may join the one under way; otherwise it registers itself and runs. The map of running starts
 * holds weak references, and the coroutine that runs a start keeps it alive.
 */
#include "project_start_flights.h"

#include "agent_answers.h"
#include "project_start.h"

#include "core/qb_logger.h"

namespace corvane::remote {

namespace {

// Takes the pointer by value, so the coroutine's own frame holds the start until it has answered.
QCoro::Task<net::HttpResponse> answeredStart(std::shared_ptr<ProjectStart> start)
{
    try {
        co_return co_await start->run();
    } catch (const std::exception& error) {
        // The start answers its own failures; should one escape, the waiters
        // still get an answer and the project can be started again.
        co_return net::HttpResponse::text(500, QString::fromUtf8(error.what()));
    }
}

} // namespace

bool ProjectStartFlights::joinable(const QString& key)
{
    // Drops entries whose start is gone, so the map does not grow with each key used.
    for (auto held = m_running.begin(); held != m_running.end();) {
        if (held->expired())
            held = m_running.erase(held);
        else
            ++held;
    }
    if (!m_flights.isRunning(key))
        return false;
    const std::shared_ptr<ProjectStart> running = m_running.value(key).lock();
    // A stopped start may still be winding down. Forgetting its flight lets the next caller begin
    // a new one instead of getting the stopped start's answer.
    if (running && running->isStopped()) {
        m_flights.forget(key);
        m_running.remove(key);
        return false;
    }
    return true;
}

QCoro::Task<net::HttpResponse> ProjectStartFlights::run(QString key, std::shared_ptr<ProjectStart> start)
{
    // The agent may go while this coroutine waits, so members are reached through the link, and
    // AgentGone becomes an answer below.
    const AgentLink<ProjectStartFlights> self = m_presence.link(*this);
    for (;;) {
        std::shared_ptr<ProjectStart> running;
        std::optional<QCoro::Task<net::HttpResponse>> answer;
        try {
            if (self->joinable(key)) {
                core::QbLogger::info(
                    QStringLiteral("[WorkspaceAgent] a start of %1 waits for the one under way").arg(key));
                if (std::optional<net::HttpResponse> refusal = co_await start->refusalToJoin())
                    co_return *std::move(refusal);
            }
            // The running start may have ended or been stopped meanwhile:
            // this one then runs.
            if (self->joinable(key))
                running = self->m_running.value(key).lock();
            else
                self->m_running.insert(key, start);
            // Nothing is awaited between the second check and this call, so the entry and the
            // flight belong together.
            answer.emplace(self->m_flights.get(key, [start] { return answeredStart(start); }));
        } catch (const AgentGone&) {
            co_return AgentAnswers::agentGone();
        }
        net::HttpResponse response = co_await std::move(*answer);
        // A refusal of the joined start's id says nothing about this request, so it goes round
        // again and may run itself. After its own run, running is null and the answer stands.
        if (!running || !running->refusedItsId())
            co_return response;
    }
}

} // namespace corvane::remote
