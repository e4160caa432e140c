#pragma once

#include "core/shared_load.h"
#include "net/http_response.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace corvane::remote {

// One start per project at a time: a start asked for while one for the same
// project runs does not run again (two clones into one folder, a code-server
// started twice) but waits for the running one and gives its answer.
class ProjectStartFlights final {
public:
    using Start = std::function<QCoro::Task<net::HttpResponse>()>;

    ProjectStartFlights() = default;
    Q_DISABLE_COPY_MOVE(ProjectStartFlights)

    QCoro::Task<net::HttpResponse> run(QString key, Start start);
    bool isRunning(const QString& key) const { return m_flights.isRunning(key); }

private:
    core::SharedLoad<net::HttpResponse, QString> m_flights { core::SharedLoadResult::dropped };
};

} // namespace corvane::remote
