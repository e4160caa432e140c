#include "project_start_flights.h"

#include <QCoroSignal>

namespace corvane::remote {

// One start under way, which later starts of the same project wait for.
class ProjectStartFlight final : public QObject {
    Q_OBJECT
public:
    QCoro::Task<net::HttpResponse> wait()
    {
        if (!m_answer)
            co_await qCoro(this, &ProjectStartFlight::finished);
        const net::HttpResponse answer = *m_answer;
        co_return answer;
    }
    void finish(net::HttpResponse answer)
    {
        m_answer = std::move(answer);
        Q_EMIT finished();
    }

Q_SIGNALS:
    void finished();

private:
    std::optional<net::HttpResponse> m_answer;
};

QCoro::Task<net::HttpResponse> ProjectStartFlights::run(QString key, Start start)
{
    if (const std::shared_ptr<ProjectStartFlight> running = m_flights.value(key)) {
        const net::HttpResponse answer = co_await running->wait();
        co_return answer;
    }
    const auto flight = std::make_shared<ProjectStartFlight>();
    m_flights.insert(key, flight);
    net::HttpResponse answer;
    try {
        answer = co_await start();
    } catch (const std::exception& error) {
        // The start answers its own failures; should one escape, the waiters
        // still get an answer and the project can be started again.
        answer = net::HttpResponse::text(500, QString::fromUtf8(error.what()));
    }
    m_flights.remove(key);
    flight->finish(answer);
    co_return answer;
}

} // namespace corvane::remote

#include "project_start_flights.moc"
