#pragma once

#include "agent_presence.h"

#include "net/http_response.h"
#include "workspace/models/workspace_project.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::l10n {
class AppLocalizations;
}
namespace corvane::session {
class AuthSessionService;
}
namespace corvane::workspace {
class DeveloperWorkspaceService;
}

namespace corvane::remote {

class CodeServers;
class WorkspaceAgentProjects;
class WorkspaceAgentReports;
class WorkspaceAgentSignIn;

// The start of a project's code-server that a request asks for, with a
// clone first when the project has no repositories yet: finds the project
// (the agent's list, else the backend's workspace configuration), keeps its
// folder below the workspace root or the home folder, checks the tools it
// needs, signs in and clones when needed, starts code-server and reports the
// project as running. Whoever runs it holds it until it has answered.
class ProjectStart final {
public:
    struct Collaborators {
        AgentLink<session::AuthSessionService> session;
        AgentLink<workspace::DeveloperWorkspaceService> workspace;
        AgentLink<CodeServers> controller;
        AgentLink<WorkspaceAgentProjects> projects;
        AgentLink<WorkspaceAgentReports> reports;
        AgentLink<WorkspaceAgentSignIn> signIn;
    };

    // What a clone came to.
    struct CloneOutcome {
        bool success = false;
        QString message; // the last non-blank message of the clone session
    };

    // The slug is normalised already (ProjectSlug); the project id is the
    // request body's (trimmed, not blank); refusals are written in the
    // language.
    ProjectStart(Collaborators collaborators, std::optional<QString> bodyProjectId, QString slug, QString language);
    ~ProjectStart();
    Q_DISABLE_COPY_MOVE(ProjectStart)

    // Never raises: a refusal answers 409 (400 for a folder outside the
    // workspace or a body's id that is not the slug's project's), a failure
    // 500 (logged); a start whose agent went while it waited answers 503.
    QCoro::Task<net::HttpResponse> run();

    // A clone session read to its end.
    static QCoro::Task<CloneOutcome> readCloneSession(workspace::ToolInstallSession session);

private:
    QCoro::Task<net::HttpResponse> steps();
    // Refusals (not a member, no Git token, a clone that failed or was
    // cancelled) come back with their text; a failed reload of the projects,
    // a failure to read the token and errors of the clone session raise.
    QCoro::Task<CloneOutcome> clone(workspace::WorkspaceProject project);

    Collaborators m_collaborators;
    std::optional<QString> m_bodyProjectId;
    QString m_slug;
    std::unique_ptr<l10n::AppLocalizations> m_messages;
};

} // namespace corvane::remote
