#pragma once

#include "agent_presence.h"

#include "net/http_response.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::remote {

class CodeServers;
class WorkspaceAgentProjects;
class WorkspaceAgentReports;

// The stop of a project's code-server that a request asks for: ends every
// code-server of the slug, whether it was stored under the project's id or
// under the slug (code-server's group gets a grace period before it is
// killed), reports the project as stopped with its id when the agent knows
// it (anyone who reaches the agent can name others), before that grace,
// and answers with the stopped instance. A body's id must be the slug's project's: any other
// stops nothing. Whoever runs it holds it until it has answered.
class ProjectStop final {
public:
    struct Collaborators {
        AgentLink<CodeServers> controller;
        AgentLink<WorkspaceAgentProjects> projects;
        AgentLink<WorkspaceAgentReports> reports;
    };

    // The slug is normalised already (ProjectSlug); the project id is the
    // request body's (trimmed, not blank).
    ProjectStop(Collaborators collaborators, std::optional<QString> projectId, QString slug);
    Q_DISABLE_COPY_MOVE(ProjectStop)

    // Never raises: an id that is not the slug's project's answers 400, a
    // failure 500 (and is logged); a stop whose agent went while it waited
    // answers 503.
    QCoro::Task<net::HttpResponse> run();

private:
    QCoro::Task<net::HttpResponse> steps();

    Collaborators m_collaborators;
    std::optional<QString> m_projectId;
    QString m_slug;
};

} // namespace corvane::remote
