#include "project_stop.h"

#include "agent_answers.h"
#include "agent_request_error.h"
#include "workspace_agent_projects.h"
#include "workspace_agent_reports.h"

#include "remote/codeserver/code_servers.h"

#include <vector>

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
    // without one, the controller's record for the project. Each stop
    // stores its instance stopped, fails the starts of the slug and signals
    // code-server at once, then waits out code-server's grace. The report
    // goes out before those waits: a start asked meanwhile reports
    // "running" only once its code-server answers, after this report. A
    // stop that failed at once (its record not written) reports nothing.
    std::vector<QCoro::Task<CodeServerInstance>> stops;
    for (const CodeServerInstance& instance : m_collaborators.controller->listInstances()) {
        if (instance.projectSlug == m_slug)
            stops.push_back(m_collaborators.controller->stopLocal(instance.projectId, m_slug));
    }
    if (stops.empty())
        stops.push_back(m_collaborators.controller->stopLocal(known, m_slug));
    std::vector<std::optional<CodeServerInstance>> ends(stops.size());
    for (std::size_t index = 0; index < stops.size(); ++index) {
        if (stops[index].isReady())
            ends[index] = co_await std::move(stops[index]);
    }
    if (known)
        co_await m_collaborators.reports->reportProjectStatus(*known, CodeServerInstance::stopped);
    QList<CodeServerInstance> stopped;
    for (std::size_t index = 0; index < stops.size(); ++index) {
        if (!ends[index])
            ends[index] = co_await std::move(stops[index]);
        stopped.append(*ends[index]);
    }
    const std::optional<CodeServerInstance> answer
        = WorkspaceAgentProjects::instanceFor(stopped, known.value_or(QString()), m_slug);
    co_return AgentAnswers::json(answer.value_or(stopped.constLast()).toJson());
}

} // namespace corvane::remote
