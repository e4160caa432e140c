#include "project_start.h"

#include "agent_answers.h"
#include "agent_presence.h"
#include "agent_project_folders.h"
#include "agent_request_error.h"
#include "workspace_agent_config.h"
#include "workspace_agent_projects.h"
#include "workspace_agent_reports.h"
#include "workspace_agent_sign_in.h"

#include "l10n/app_localizations.h"
#include "remote/codeserver/code_server_paths.h"
#include "remote/codeserver/code_servers.h"
#include "session/auth_session_service.h"
#include "workspace/models/project_access.h"
#include "workspace/service/developer_workspace_service.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace corvane::remote {

using net::HttpResponse;
using workspace::DeveloperToolInstallState;

namespace {

// The project folder a start made. When the start ends without code-server
// (refused, failed) and the folder is still empty, it goes again: a later
// start would take the empty folder for a cloned project and never clone.
class CreatedFolder final {
public:
    explicit CreatedFolder(QString path)
        : m_path(std::move(path))
    {
    }
    Q_DISABLE_COPY_MOVE(CreatedFolder)
    ~CreatedFolder()
    {
        if (!m_kept && !m_path.isEmpty())
            QDir().rmdir(m_path); // only when empty
    }
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

} // namespace

ProjectStart::ProjectStart(
    Collaborators collaborators, std::optional<QString> bodyProjectId, QString slug, QString language)
    : m_collaborators(std::move(collaborators))
    , m_bodyProjectId(std::move(bodyProjectId))
    , m_slug(std::move(slug))
    , m_messages(l10n::lookupAppLocalizations(language))
{
}

ProjectStart::~ProjectStart() = default;

QCoro::Task<HttpResponse> ProjectStart::run()
{
    return AgentAnswers::ofSteps(steps());
}

QCoro::Task<std::optional<HttpResponse>> ProjectStart::refusalToJoin()
{
    if (!m_bodyProjectId)
        co_return std::nullopt;
    std::exception_ptr failure;
    try {
        (void)co_await configNamingTheProject(nullptr);
        co_return std::nullopt;
    } catch (const AgentGone&) {
        co_return AgentAnswers::agentGone();
    } catch (...) {
        failure = std::current_exception();
    }
    co_return AgentAnswers::failure(failure);
}

bool ProjectStart::isStopped() const
{
    return m_start && m_start->isStopped();
}

bool ProjectStart::idFits(const std::optional<QJsonObject>& config) const
{
    return !m_bodyProjectId || m_collaborators.projects->knownProjectId(config, m_bodyProjectId, m_slug);
}

QCoro::Task<std::optional<QJsonObject>> ProjectStart::configNamingTheProject(
    std::function<bool(const std::optional<QJsonObject>&)> found)
{
    std::optional<QJsonObject> config = co_await m_collaborators.reports->workspaceConfig();
    if (idFits(config) && (!found || found(config)))
        co_return config;
    co_await m_collaborators.projects->refreshForUnknownProject();
    config = co_await m_collaborators.reports->workspaceConfig();
    if (!idFits(config)) {
        m_refusedItsId = true;
        throw AgentRequestError::projectIdOfAnotherProject(m_slug);
    }
    co_return config;
}

QCoro::Task<HttpResponse> ProjectStart::steps()
{
    // Under way from here: a stop of the slug or of all ends the start at
    // its next step.
    m_start = m_collaborators.controller->beginStart(m_slug, m_bodyProjectId);
    const std::shared_ptr<CodeServerStart> start = m_start;

    // The project: the local one, else after a reload (held to its
    // interval) the local one or the one the configuration names. An id in
    // the body must be the slug's project's: one code-server per slug, and
    // never another project's folder under this slug.
    const auto found = [this](const std::optional<QJsonObject>& config) {
        return m_collaborators.projects->startTarget(config, m_bodyProjectId, m_slug, false).has_value();
    };
    const std::optional<QJsonObject> config = co_await configNamingTheProject(found);
    start->failIfStopped();
    const std::optional<WorkspaceAgentProjects::StartTarget> target
        = m_collaborators.projects->startTarget(config, m_bodyProjectId, m_slug, true);
    if (!target)
        co_return AgentAnswers::refusal(m_messages->local_remote_agent_missing_project_info());
    const std::optional<workspace::WorkspaceProject> project = target->project;
    const QString& projectId = target->projectId;

    // Whatever the configuration names, the folder made and opened lies
    // below the workspace root or the home folder.
    const QStringList roots = m_collaborators.projects->projectRoots();
    const QString& root = roots.first();
    const QString folder = project->localPath().trimmed();
    if (!AgentProjectFolders::liesBelow(folder.isEmpty() ? CodeServerPaths::joinPath(root, m_slug) : folder, roots))
        co_return HttpResponse::text(400, QStringLiteral("Der Projektordner liegt außerhalb des Workspace."));

    // The tools it needs. A stop ends the look-up of code-server under way.
    const QStringList missing = co_await m_collaborators.projects->missingDependencyLabelsForProject(project, start);
    start->failIfStopped();
    if (!missing.isEmpty())
        co_return AgentAnswers::refusal(
            m_messages->local_remote_agent_missing_tools(missing.join(QStringLiteral(", "))));

    // Its folder, and its repositories when they are still to be cloned.
    const bool folderWasThere = folder.isEmpty() || QFileInfo(folder).isDir();
    AgentProjectFolders::ensureLocalProjectDirectory(*project);
    CreatedFolder createdFolder(folderWasThere ? QString() : folder);
    if (m_collaborators.projects->projectNeedsClone(*project)) {
        const bool signedIn = co_await m_collaborators.signIn->ensureAuthenticated();
        start->failIfStopped();
        if (!signedIn)
            co_return AgentAnswers::refusal(m_messages->local_remote_agent_not_authenticated());
        const CloneOutcome outcome = co_await clone(*project, *start);
        start->failIfStopped();
        if (!outcome.success)
            co_return AgentAnswers::refusal(outcome.message);
    }

    // Its code-server. The port comes from the configuration or the
    // controller, never from the request.
    const std::optional<int> port = WorkspaceAgentConfig::upstreamPort(target->entry);
    const CodeServerInstance instance = co_await m_collaborators.controller->startLocal(
        projectId, project->localPath(), m_slug, project->repositories(), root, port, start);
    createdFolder.keep();
    co_await m_collaborators.reports->reportProjectStatus(instance.projectId, CodeServerInstance::running);
    co_return AgentAnswers::json(instance.toJson());
}

QCoro::Task<ProjectStart::CloneOutcome> ProjectStart::clone(workspace::WorkspaceProject project, CodeServerStart& start)
{
    // The same clone session as the main window's, once the projects are
    // reloaded and the user may clone this one with a Git token. A stop
    // before the clone begins ends the start; one during it cancels the
    // clone, whose session ends once git has ended and the folders it made
    // are gone.
    co_await m_collaborators.session->refreshProjectsForSelectedOrganization();
    start.failIfStopped();
    if (!workspace::canCloneWorkspaceProject(project, m_collaborators.session->projects()))
        co_return CloneOutcome { false, m_messages->local_clone_membership_required_body(project.name()) };
    const std::optional<session::AuthenticatedUser> user = m_collaborators.session->user();
    const QString email = user ? user->email.trimmed() : QString();
    const std::optional<QString> token = co_await m_collaborators.workspace->resolveGitAccessTokenForOperations(email);
    start.failIfStopped();
    if (!token || token->trimmed().isEmpty())
        co_return CloneOutcome { false, m_messages->local_clone_git_token_missing() };
    const workspace::ToolInstallSession session
        = m_collaborators.workspace->cloneProjectGroup(project, *token, *m_messages);
    start.setStopAction(session.cancelAction());
    const auto noLongerCancels = qScopeGuard([&start] { start.setStopAction(nullptr); });
    const CloneOutcome outcome = co_await readCloneSession(session);
    if (outcome.success || !outcome.message.isEmpty())
        co_return outcome;
    co_return CloneOutcome { false, m_messages->local_remote_agent_clone_failed() };
}

QCoro::Task<ProjectStart::CloneOutcome> ProjectStart::readCloneSession(workspace::ToolInstallSession session)
{
    CloneOutcome outcome;
    for (;;) {
        const std::optional<workspace::ToolInstallProgress> event = co_await session.next();
        if (!event)
            break;
        if (const QString message = event->message().trimmed(); !message.isEmpty())
            outcome.message = message;
        if (event->state() == DeveloperToolInstallState::success)
            outcome.success = true;
        else if (event->state() == DeveloperToolInstallState::failure
            || event->state() == DeveloperToolInstallState::cancelled)
            outcome.success = false;
    }
    co_return outcome;
}

} // namespace corvane::remote
