#pragma once

#include "agent_presence.h"

#include "core/shared_load.h"
#include "net/http_response.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace corvane::remote {

// One start per project at a time: a start asked for while one for the same
// project runs does not run again (two clones into one folder, a code-server
// started twice) but waits for the running one and gives its answer, once
// it is admitted to it (a start that names another project is refused as
// one of its own would be).
class ProjectStartFlights final {
public:
    using Start = std::function<QCoro::Task<net::HttpResponse>()>;
    // The answer that refuses a start to join the running one; none admits it.
    using Admission = std::function<QCoro::Task<std::optional<net::HttpResponse>>()>;

    ProjectStartFlights() = default;
    Q_DISABLE_COPY_MOVE(ProjectStartFlights)

    // The flights may go while a start waits for its admission: it then
    // answers 503.
    QCoro::Task<net::HttpResponse> run(QString key, Start start, Admission admission);
    bool isRunning(const QString& key) const { return m_flights.isRunning(key); }

private:
    using Flights = core::SharedLoad<net::HttpResponse, QString>;
    Flights m_flights { core::SharedLoadResult::dropped };
    // Ends first, as the flights go.
    AgentPresence m_presence;
};

} // namespace corvane::remote
