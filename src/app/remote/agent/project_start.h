#pragma once

#include "agent_presence.h"

#include "net/http_response.h"
#include "workspace/models/workspace_project.h"
#include "workspace/progress/tool_install_session.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QString>

#include <functional>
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

class CodeServerStart;
class CodeServers;
class WorkspaceAgentProjects;
class WorkspaceAgentReports;
class WorkspaceAgentSignIn;

// The start of a project's code-server that a request asks for, with a
// clone first when the project has no repositories yet: finds the project
// (the agent's list, else the backend's workspace configuration), keeps its
// folder below the workspace root or the home folder, checks the tools it
// needs, signs in and clones when needed, starts code-server and reports the
// project as running. It is under way from its first step: a stop of the
// slug (by its slug or its id) or of all meanwhile ends it at its next step,
// and cancels the clone under way.
// Whoever runs it holds it until it has answered.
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
    // 500 (logged; a stop during the start is one); a start whose agent went
    // while it waited answers 503.
    QCoro::Task<net::HttpResponse> run();
    // For a start that would join another one of its slug under way instead
    // of running: the answer that refuses a body's id that is not the slug's
    // project's (400), as run() would; none lets it join. Never raises (503
    // when the agent went).
    QCoro::Task<std::optional<net::HttpResponse>> refusalToJoin();

    // Whether a stop of the slug or of all has ended the start (from its
    // first step on).
    bool isStopped() const;
    // Whether the start was refused because its body's id is not the slug's
    // project's.
    bool refusedItsId() const { return m_refusedItsId; }

    // A clone session read to its end.
    static QCoro::Task<CloneOutcome> readCloneSession(workspace::ToolInstallSession session);

private:
    QCoro::Task<net::HttpResponse> steps();
    // Whether the body names no id or the slug's project's by the
    // configuration (WorkspaceAgentProjects::knownProjectId).
    bool idFits(const std::optional<QJsonObject>& config) const;
    // The configuration, in which the body's id fits and, when given, the
    // project is found; else the one after a reload (held to its
    // interval), which may not name the project. Raises AgentRequestError
    // for a body's id that is not the slug's project's.
    QCoro::Task<std::optional<QJsonObject>> configNamingTheProject(
        std::function<bool(const std::optional<QJsonObject>&)> found);
    // Refusals (not a member, no Git token, a clone that failed or was
    // cancelled) come back with their text; a failed reload of the projects,
    // a failure to read the token, errors of the clone session and a stop of
    // the start before the clone begins raise. A stop while it clones
    // cancels the clone.
    QCoro::Task<CloneOutcome> clone(workspace::WorkspaceProject project, CodeServerStart& start);

    Collaborators m_collaborators;
    std::optional<QString> m_bodyProjectId;
    QString m_slug;
    std::unique_ptr<l10n::AppLocalizations> m_messages;
    // The start under way, from the first step on.
    std::shared_ptr<CodeServerStart> m_start;
    bool m_refusedItsId = false;
};

} // namespace corvane::remote
