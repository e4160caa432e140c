#pragma once

#include "agent_presence.h"

#include "core/shared_load.h"
#include "net/http_response.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>

namespace corvane::remote {

class ProjectStart;

// One start per project at a time: a start asked for while one for the same
// project runs does not run again (two clones into one folder, a code-server
// started twice) but waits for the running one and gives its answer, once
// it is admitted to it (a start that names another project is refused as
// one of its own would be). A start that has been stopped is left: a start
// asked after the stop runs anew, while the stopped one still ends and
// answers those who joined it. A joined start whose running start was
// refused for that start's own id (another project's, a made-up one) runs
// or joins again once it has that answer: a start with a wrong id does not
// answer for good starts of the project.
class ProjectStartFlights final {
public:
    ProjectStartFlights() = default;
    Q_DISABLE_COPY_MOVE(ProjectStartFlights)

    // The answer of the start, or of the running start of the key it joins.
    // The flights may go while a start waits for its admission: it then
    // answers 503.
    QCoro::Task<net::HttpResponse> run(QString key, std::shared_ptr<ProjectStart> start);
    bool isRunning(const QString& key) const { return m_flights.isRunning(key); }

private:
    // Whether a start of the key runs that a new one may join; a stopped
    // one is left here.
    bool joinable(const QString& key);

    using Flights = core::SharedLoad<net::HttpResponse, QString>;
    Flights m_flights { core::SharedLoadResult::dropped };
    // The start that runs each flight, while it is held.
    QHash<QString, std::weak_ptr<ProjectStart>> m_running;
    // Ends first, as the flights go.
    AgentPresence m_presence;
};

} // namespace corvane::remote
