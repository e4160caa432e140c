#pragma once

#include "workspace_agent_overview_project.h"

#include "core/shared_load.h"
#include "remote/codeserver/code_server_instance.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/workspace_project.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace corvane::session {
class AuthSessionService;
}
namespace corvane::workspace {
class DeveloperWorkspaceService;
}

namespace corvane::remote {

class CodeServerStart;
class CodeServers;
class WorkspaceAgentReports;
class WorkspaceAgentSignIn;

// The projects the workspace agent serves: the local list of the last
// snapshot handed to it, projects that exist only in the backend's workspace
// configuration, which of them still need a clone and which tools they lack,
// and the project list of the overview page and its JSON API.
class WorkspaceAgentProjects final {
public:
    struct Collaborators {
        CodeServers* controller = nullptr;
        session::AuthSessionService* session = nullptr;
        workspace::DeveloperWorkspaceService* workspace = nullptr;
        WorkspaceAgentReports* reports = nullptr;
        WorkspaceAgentSignIn* signIn = nullptr;
        std::function<QString()> homeDirectory;
    };

    // What a start goes on with: the project, its id, and its entry in the
    // configuration (when it has one).
    struct StartTarget {
        workspace::WorkspaceProject project;
        QString projectId;
        std::optional<QJsonObject> entry;
    };

    // A start of a project the agent does not know reloads the snapshot and
    // the configuration at most once in the interval.
    WorkspaceAgentProjects(Collaborators collaborators, std::chrono::milliseconds unknownProjectReloadInterval);

    void updateLocalSnapshot(const workspace::DeveloperWorkspaceSnapshot& snapshot);
    void updateLocalProjects(const QList<workspace::WorkspaceProject>& projects);
    const QList<workspace::WorkspaceProject>& localProjects() const { return m_localProjects; }
    const std::optional<workspace::DeveloperWorkspaceSnapshot>& localSnapshot() const { return m_localSnapshot; }

    std::optional<workspace::WorkspaceProject> localProjectById(const QString& id) const;
    std::optional<workspace::WorkspaceProject> localProjectBySlug(const QString& slug) const;
    std::optional<workspace::WorkspaceProject> localProjectForRequest(const QString& id, const QString& slug) const;
    // The id of the project a request names, when the agent knows it: with
    // an id, that id when a local project, a code-server instance or an
    // entry of the configuration has it together with the slug (a made-up
    // id, or another project's, next to a known slug names nothing);
    // without one, the id of the local project with the slug, else of an
    // instance with the slug not stored under the slug itself, else of the
    // entry with the slug (its slug when it has no id). Entries of the wrong
    // JSON kind name nothing here.
    std::optional<QString> knownProjectId(
        const std::optional<QJsonObject>& config, const std::optional<QString>& projectId, const QString& slug) const;
    // The folders a project's folder must lie below: the snapshot's
    // workspace root (the home folder when there is none) and the home
    // folder.
    QStringList projectRoots() const;
    // Whether the project's repositories are still to be cloned, its folder
    // looked at only when it lies below those roots.
    bool projectNeedsClone(const workspace::WorkspaceProject& project) const;

    // Reloads the snapshot from the signed-in session; never raises.
    QCoro::Task<> refreshLocalProjectsFromSession();
    // The project a start names (the slug normalised already, the project
    // id the request body's, not blank) after the configuration: its id is
    // the body's, else that of its entry in the configuration, else the
    // found project's own. The local project; with `synthesize`, else the
    // one made from its entry. None when neither names it. Whether the
    // body's id is the slug's project's is knownProjectId()'s to say.
    std::optional<StartTarget> startTarget(const std::optional<QJsonObject>& config,
        const std::optional<QString>& bodyProjectId, const QString& slug, bool synthesize) const;
    // For a start of a project that startTarget() does not find: reloads the
    // snapshot from the session and the configuration, unless a reload began
    // less than the interval ago (a start that comes while one runs waits
    // for it).
    QCoro::Task<> refreshForUnknownProject();
    // A project that exists only in the configuration (not added to the
    // list). None for a blank slug.
    std::optional<workspace::WorkspaceProject> synthesizeLocalProjectFromConfig(
        const std::optional<QJsonObject>& config, const std::optional<QJsonObject>& entry, const QString& projectId,
        const QString& slug) const;

    // "Code-Server" first when no code-server is found, then the project's
    // missing remote-development tools by name, each once. A stop of the
    // start given ends the look-up of code-server (see
    // CodeServers::isCodeServerInstalled).
    QCoro::Task<QStringList> missingDependencyLabelsForProject(
        std::optional<workspace::WorkspaceProject> project, std::shared_ptr<CodeServerStart> start = nullptr);
    QStringList missingDependencyLabelsForProjectSync(const std::optional<workspace::WorkspaceProject>& project) const;
    // Trimmed, non-empty, the first occurrence kept, in order.
    static QStringList deduplicateLabels(const QStringList& labels);

    QCoro::Task<QList<WorkspaceAgentOverviewProject>> loadOverviewProjects();
    QCoro::Task<QList<WorkspaceAgentOverviewProject>> loadLocalOverviewProjects();
    std::optional<QString> projectIconUrlForProject(const QString& projectId) const;
    // The overview page in the language (one of the seven codes), in UTF-8.
    // What it shows is looked at anew for each request, and the page built
    // only when that has changed since the last one in the language: a
    // burst of requests gets the same bytes, built once (a build takes far
    // longer than the look, and a crowd asking for pages would otherwise
    // hold up the event loop, /health too).
    QCoro::Task<QByteArray> overviewHtml(QString language);

    // The instance of a project: one with its id, else one with its slug;
    // the last in the controller's order when several match.
    static std::optional<CodeServerInstance> instanceFor(
        const QList<CodeServerInstance>& instances, const QString& projectId, const QString& slug);

private:
    // The snapshot from the session and the configuration, at once.
    QCoro::Task<> reloadForUnknownProject();
    QCoro::Task<WorkspaceAgentOverviewProject> localOverviewProject(
        workspace::WorkspaceProject project, QList<CodeServerInstance> instances);

    Collaborators m_collaborators;
    std::chrono::milliseconds m_unknownProjectReloadInterval;
    // The refresh a start of an unknown project runs, and when the last
    // one began.
    core::SharedLoad<void> m_unknownProjectReload { core::SharedLoadResult::dropped };
    QElapsedTimer m_sinceUnknownProjectReload;
    QList<workspace::WorkspaceProject> m_localProjects;
    std::optional<workspace::DeveloperWorkspaceSnapshot> m_localSnapshot;
    // The overview page last built in each language, with what it shows.
    struct BuiltOverviewPage {
        WorkspaceAgentOverviewContext context;
        QString hostName;
        QList<WorkspaceAgentOverviewProject> projects;
        QByteArray html;
    };
    QHash<QString, BuiltOverviewPage> m_overviewPages;
};

} // namespace corvane::remote
