#include "project_stop.h"

#include "agent_answers.h"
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
    const CodeServerInstance instance = co_await m_collaborators.controller->stopLocal(m_projectId, m_slug);
    if (!known) {
        const std::optional<QJsonObject> config = co_await m_collaborators.reports->workspaceConfig();
        known = m_collaborators.projects->knownProjectId(config, m_projectId, m_slug);
    }
    if (known)
        co_await m_collaborators.reports->reportProjectStatus(*known, CodeServerInstance::stopped);
    co_return AgentAnswers::json(instance.toJson());
}

} // namespace corvane::remote
