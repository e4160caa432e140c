#include "project_stop.h"

#include "agent_answers.h"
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
    const CodeServerInstance instance = co_await m_collaborators.controller->stopLocal(m_projectId, m_slug);
    co_await m_collaborators.reports->reportProjectStatus(instance.projectId, CodeServerInstance::stopped);
    co_return AgentAnswers::json(instance.toJson());
}

} // namespace corvane::remote
