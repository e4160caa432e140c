#include "project_stop.h"

#include "agent_answers.h"
#include "agent_request_error.h"
#include "workspace_agent_projects.h"
#include "workspace_agent_reports.h"

#include "remote/codeserver/code_servers.h"

namespace corvane::remote {

using net::HttpResponse;

ProjectStop::ProjectStop(Collaborators collaborators, std::optional<QString> projectId, QString slug)
    : m_collaborators(std::move(collaborators))
    , m_projectId(std::move(projectId))
    , m_slug(std::move(slug))
{
}

QCoro::Task<HttpResponse> ProjectStop::run()
{
    return AgentAnswers::ofSteps(steps());
}

QCoro::Task<HttpResponse> ProjectStop::steps()
{
    // Known when it is a local project or has an instance; else when the
    // configuration names it, asked only then.
    std::optional<QString> known = m_collaborators.projects->knownProjectId(std::nullopt, m_projectId, m_slug);
    if (!known) {
        const std::optional<QJsonObject> config = co_await m_collaborators.reports->workspaceConfig();
        known = m_collaborators.projects->knownProjectId(config, m_projectId, m_slug);
    }
    if (m_projectId && !known)
        throw AgentRequestError::projectIdOfAnotherProject(m_slug);

    // Every code-server of the slug, under whichever key it was stored;
    // without one, the controller's record for the project.
    QList<CodeServerInstance> stopped;
    for (const CodeServerInstance& instance : m_collaborators.controller->listInstances()) {
        if (instance.projectSlug == m_slug)
            stopped.append(co_await m_collaborators.controller->stopLocal(instance.projectId, m_slug));
    }
    if (stopped.isEmpty())
        stopped.append(co_await m_collaborators.controller->stopLocal(known, m_slug));
    if (known)
        co_await m_collaborators.reports->reportProjectStatus(*known, CodeServerInstance::stopped);
    const std::optional<CodeServerInstance> answer
        = WorkspaceAgentProjects::instanceFor(stopped, known.value_or(QString()), m_slug);
    co_return AgentAnswers::json(answer.value_or(stopped.constLast()).toJson());
}

} // namespace corvane::remote
