#include "project_start_flights.h"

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

QCoro::Task<net::HttpResponse> ProjectStartFlights::run(QString key, Start start)
{
    const Start answered = [start] { return answeredStart(start); };
    QCoro::Task<net::HttpResponse> answer = m_flights.get(std::move(key), answered);
    co_return co_await std::move(answer);
}

} // namespace corvane::remote
