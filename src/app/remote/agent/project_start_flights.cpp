#include "project_start_flights.h"

#include "agent_answers.h"

namespace corvane::remote {

namespace {

QCoro::Task<net::HttpResponse> answeredStart(ProjectStartFlights::Start start)
{
    try {
        co_return co_await start();
    } catch (const std::exception& error) {
        // The start answers its own failures; should one escape, the waiters
        // still get an answer and the project can be started again.
        co_return net::HttpResponse::text(500, QString::fromUtf8(error.what()));
    }
}

} // namespace

QCoro::Task<net::HttpResponse> ProjectStartFlights::run(QString key, Start start, Admission admission)
{
    const Start answered = [start] { return answeredStart(start); };
    const AgentLink<Flights> flights = m_presence.link(m_flights);
    if (admission && m_flights.isRunning(key)) {
        if (std::optional<net::HttpResponse> refusal = co_await admission())
            co_return *std::move(refusal);
    }
    // The running start may have ended meanwhile: this one then runs.
    std::optional<QCoro::Task<net::HttpResponse>> answer;
    try {
        answer.emplace(flights->get(std::move(key), answered));
    } catch (const AgentGone&) {
        co_return AgentAnswers::agentGone();
    }
    co_return co_await std::move(*answer);
}

} // namespace corvane::remote
