/*
 * Keeps the list of local projects and joins it with the code-server instances, the backend's
 * configuration and the session, in order to identify a project, prepare its start or show it. A
 * refresh loads a snapshot from the session and replaces m_localSnapshot and m_localProjects,
 * which the lookups then read. For the overview, loadOverviewProjects() merges the configuration's
 * entries with the local projects, and overviewHtml() renders the result and keeps one built page
 * per language. The coroutines may be suspended while a refresh replaces the lists, so what they
 * take from them is copied first.
 */
#include "workspace_agent_projects.h"

#include "agent_project_folders.h"
#include "overview_markup.h"
#include "workspace_agent_config.h"
#include "workspace_agent_overview_html.h"
#include "workspace_agent_reports.h"
#include "workspace_agent_sign_in.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"
#include "core/qb_logger.h"
#include "core/stack_trace.h"
#include "remote/codeserver/code_servers.h"
#include "session/auth_session_service.h"
#include "workspace/requirements/project_tool_requirements.h"
#include "workspace/service/developer_workspace_service.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QSysInfo>

namespace corvane::remote {

using core::QbLogger;
using workspace::WorkspaceProject;

namespace {

// Stands first among the missing tools; the tool check leaves its own code-server entry out in
// favour of this one.
const QString kCodeServerLabel = QStringLiteral("Code-Server");

// Returns a copy of the first project whose field equals the value, so the result stays valid when
// the list is replaced. Only the value sought is trimmed, the field is compared as stored. A blank
// value finds nothing, so it cannot match a project whose field is empty.
std::optional<WorkspaceProject> firstWhere(
    const QList<WorkspaceProject>& projects, const QString& value, const QString& (WorkspaceProject::*field)() const)
{
    const QString wanted = value.trimmed();
    if (wanted.isEmpty())
        return std::nullopt;
    for (const WorkspaceProject& project : projects) {
        if ((project.*field)() == wanted)
            return project;
    }
    return std::nullopt;
}

// The first non-blank text among the candidates, trimmed; empty when none.
QString firstNonBlank(std::initializer_list<QString> candidates)
{
    for (const QString& candidate : candidates) {
        if (!candidate.trimmed().isEmpty())
            return candidate.trimmed();
    }
    return {};
}

// A remote URL the page may open: http or https only.
QString webUrlOrEmpty(const QString& url)
{
    const QString trimmed = url.trimmed();
    return OverviewMarkup::isWebUrl(trimmed) ? trimmed : QString();
}

// The first candidate that is such a URL; empty when none is.
QString firstWebUrl(std::initializer_list<QString> candidates)
{
    for (const QString& candidate : candidates) {
        if (const QString url = webUrlOrEmpty(candidate); !url.isEmpty())
            return url;
    }
    return {};
}

} // namespace

WorkspaceAgentProjects::WorkspaceAgentProjects(
    Collaborators collaborators, std::chrono::milliseconds unknownProjectReloadInterval)
    : m_collaborators(std::move(collaborators))
    , m_unknownProjectReloadInterval(unknownProjectReloadInterval)
{
    // All six must be set: the methods use them without a further check, and Q_ASSERT tests them
    // only in builds with assertions.
    Q_ASSERT(m_collaborators.controller && m_collaborators.session && m_collaborators.workspace
        && m_collaborators.reports && m_collaborators.signIn && m_collaborators.homeDirectory);
}

// Replaces the snapshot and the list together. The snapshot supplies the workspace root and the
// tool states, while the lookups by id and slug read the list.
void WorkspaceAgentProjects::updateLocalSnapshot(const workspace::DeveloperWorkspaceSnapshot& snapshot)
{
    m_localSnapshot = snapshot;
    updateLocalProjects(snapshot.projects());
}

// Changes the list alone; an earlier snapshot stays in use for the workspace root and the tool
// check.
void WorkspaceAgentProjects::updateLocalProjects(const QList<WorkspaceProject>& projects)
{
    m_localProjects = projects;
}

std::optional<WorkspaceProject> WorkspaceAgentProjects::localProjectById(const QString& id) const
{
    return firstWhere(m_localProjects, id, &WorkspaceProject::id);
}

std::optional<WorkspaceProject> WorkspaceAgentProjects::localProjectBySlug(const QString& slug) const
{
    return firstWhere(m_localProjects, slug, &WorkspaceProject::slug);
}

std::optional<WorkspaceProject> WorkspaceAgentProjects::localProjectForRequest(
    const QString& id, const QString& slug) const
{
    // The id wins: the slug is consulted only when no local project has the id, so the project
    // returned may have another id than the one given.
    if (std::optional<WorkspaceProject> project = localProjectById(id))
        return project;
    return localProjectBySlug(slug);
}

// Asks three sources in turn: the local projects, the code-server instances, then the
// configuration's entries. With an id, a source counts only if it has that id together with the
// slug; id "p1" with the slug of project "p2" is not confirmed by the local list. Without an id,
// the first source that knows the slug supplies one. None means that no source knows the pair.
std::optional<QString> WorkspaceAgentProjects::knownProjectId(
    const std::optional<QJsonObject>& config, const std::optional<QString>& projectId, const QString& slug) const
{
    const QString id = projectId.value_or(QString()).trimmed();
    const QList<CodeServerInstance> instances = m_collaborators.controller->listInstances();
    if (!id.isEmpty()) {
        const std::optional<WorkspaceProject> project = localProjectById(id);
        if (project && project->slug() == slug)
            return id;
        for (const CodeServerInstance& instance : instances) {
            if (instance.projectId == id && instance.projectSlug == slug)
                return id;
        }
    } else if (const std::optional<WorkspaceProject> project = localProjectBySlug(slug)) {
        return project->id();
    } else {
        // An instance stored under its slug names no id of its own.
        for (const CodeServerInstance& instance : instances) {
            if (instance.projectSlug == slug && !instance.projectId.isEmpty() && instance.projectId != slug)
                return instance.projectId;
        }
    }
    // Reached when neither the local projects nor the instances gave an answer. The entries are
    // read one by one, so a malformed entry behind the matching one does no harm, while one before
    // it ends the search with none.
    try {
        const std::optional<QList<QJsonObject>> entries = WorkspaceAgentConfig::projectEntries(config);
        if (!entries)
            return std::nullopt;
        for (const QJsonObject& entry : *entries) {
            const core::JsonReader reader(entry);
            if (reader.trimmedString(QStringLiteral("projectSlug")) != slug)
                continue;
            // An entry without an id has its slug for one.
            const QString entryId = reader.optionalTrimmedString(QStringLiteral("projectId")).value_or(slug);
            // Without an id the first entry with this slug answers; with one, the search goes on
            // until an entry has both.
            if (id.isEmpty() || entryId == id)
                return entryId;
        }
    } catch (const core::JsonFormatError&) {
        return std::nullopt; // entries of the wrong kind name nothing
    }
    return std::nullopt;
}

QStringList WorkspaceAgentProjects::projectRoots() const
{
    // The workspace root comes first and the home directory second. Without a snapshot, or with a
    // blank root in it, both places hold the home directory, so the list has two elements in
    // either case.
    const QString home = m_collaborators.homeDirectory();
    QString root = m_localSnapshot ? m_localSnapshot->workspaceRoot().trimmed() : QString();
    if (root.isEmpty())
        root = home;
    return { root, home };
}

bool WorkspaceAgentProjects::projectNeedsClone(const WorkspaceProject& project) const
{
    return AgentProjectFolders::projectNeedsClone(project, projectRoots());
}

// Signs in, completes the session's project list if needed, loads a new snapshot and stores it as
// the last step. A failure is logged and not passed on, so callers carry on with the previous
// snapshot and list.
QCoro::Task<> WorkspaceAgentProjects::refreshLocalProjectsFromSession()
{
    std::exception_ptr failure;
    try {
        co_await m_collaborators.signIn->ensureAuthenticated();
        session::AuthSessionService& session = *m_collaborators.session;
        // Without a token or a user nothing is replaced: the projects known so far stay.
        if (!session.accessToken() || !session.user())
            co_return;
        // Fetched only when the session has no projects yet and an organization is selected; a
        // list that is already filled is used as it is.
        if (session.projects().isEmpty() && !session.selectedOrganizationId().value_or(QString()).isEmpty())
            co_await session.refreshProjectsForSelectedOrganization();
        workspace::DeveloperWorkspaceService::SnapshotOptions options;
        // The previous snapshot goes along as the source of the tool states; on the first refresh
        // there is none.
        options.reuseToolsFrom = m_localSnapshot;
        const workspace::DeveloperWorkspaceSnapshot snapshot = co_await m_collaborators.workspace->loadSnapshot(
            session.selectedOrganization(), session.projects(), options);
        updateLocalSnapshot(snapshot);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        QbLogger::error(QStringLiteral("[WorkspaceAgent] refresh local projects from session failed"), failure,
            core::currentStackTrace());
}

// Settles which project a start request means and under which id. The id in the request body comes
// first, then the one in the configuration's entry, and the slug stands in when both are absent.
// None means that the project is not known here and could not be built from an entry.
std::optional<WorkspaceAgentProjects::StartTarget> WorkspaceAgentProjects::startTarget(
    const std::optional<QJsonObject>& config, const std::optional<QString>& bodyProjectId, const QString& slug,
    bool synthesize) const
{
    StartTarget target;
    target.entry = WorkspaceAgentConfig::projectEntryFromConfig(config, bodyProjectId, slug);
    std::optional<QString> named = bodyProjectId;
    if (!named && target.entry)
        named = WorkspaceAgentConfig::nonBlankText(*target.entry, QStringLiteral("projectId"));
    // With slug "shop" and no id, the search runs with "shop" as id and as slug. If it finds a
    // local project with id "p7", the target's id becomes "p7" further down.
    target.projectId = named.value_or(slug);
    std::optional<WorkspaceProject> project = localProjectForRequest(target.projectId, slug);
    // A project is built from the configuration only when the caller allows it, an entry exists
    // and no local project matched.
    if (!project && synthesize && target.entry)
        project = synthesizeLocalProjectFromConfig(config, target.entry, target.projectId, slug);
    if (!project)
        return std::nullopt;
    // Named by its slug alone: the project's own id, never the slug.
    if (!named && !project->id().trimmed().isEmpty())
        target.projectId = project->id().trimmed();
    target.project = std::move(*project);
    return target;
}

QCoro::Task<> WorkspaceAgentProjects::reloadForUnknownProject()
{
    // Both at once: the configuration's fetch uses its owner only as it
    // starts.
    QCoro::Task<std::optional<QJsonObject>> config = m_collaborators.reports->fetchWorkspaceConfig();
    // A QCoro task starts running when it is created, so the fetch above is already under way
    // during this refresh. Awaiting it afterwards makes the reload end only when both have ended;
    // the fetched value itself is not used here.
    co_await refreshLocalProjectsFromSession();
    (void)co_await std::move(config);
}

QCoro::Task<> WorkspaceAgentProjects::refreshForUnknownProject()
{
    // Anyone who reaches the agent can name slugs it does not know, and a
    // refresh loads the project list and looks at every project's folders.
    const bool recent = m_sinceUnknownProjectReload.isValid()
        && std::chrono::milliseconds(m_sinceUnknownProjectReload.elapsed()) < m_unknownProjectReloadInterval;
    // Within the interval a caller returns at once and works with what is known, but not while a
    // reload is still running: that case goes on to the shared load. The first call gets through
    // because a timer that was never started is not valid.
    if (recent && !m_unknownProjectReload.isRunning())
        co_return;
    const core::SharedLoad<void>::Load refresh = [this] {
        // Started inside the load, so the interval counts from the beginning of a reload and
        // callers that start none do not extend it.
        m_sinceUnknownProjectReload.start();
        return reloadForUnknownProject();
    };
    QCoro::Task<> refreshing = m_unknownProjectReload.get(refresh);
    co_await std::move(refreshing);
}

// Builds a project for a configuration entry that has no local counterpart. The result is returned
// without being added to m_localProjects, so each call reads the entry and looks at the folder
// again.
std::optional<WorkspaceProject> WorkspaceAgentProjects::synthesizeLocalProjectFromConfig(
    const std::optional<QJsonObject>& config, const std::optional<QJsonObject>& entry, const QString& projectId,
    const QString& slug) const
{
    if (slug.trimmed().isEmpty())
        return std::nullopt;
    const QJsonObject entryObject = entry.value_or(QJsonObject());
    const QString home = m_collaborators.homeDirectory();
    QString folder = WorkspaceAgentConfig::trimmedText(entryObject, QStringLiteral("workspaceRoot"));
    // For slug "shop" the default is "~/workspace/shop", which is then expanded with the home
    // directory like a root given in the entry.
    if (folder.isEmpty())
        folder = QStringLiteral("~/workspace/") + slug;
    folder = AgentProjectFolders::expandWorkspaceRoot(folder, home);

    const session::AuthSessionService& session = *m_collaborators.session;
    QString organizationSlug;
    // The session's selected organization comes before the configuration's; if neither has a slug,
    // it stays empty.
    if (const std::optional<session::UserOrganization> organization = session.selectedOrganization())
        organizationSlug = organization->slug.trimmed();
    if (organizationSlug.isEmpty() && config)
        organizationSlug = WorkspaceAgentConfig::trimmedText(*config, QStringLiteral("organizationSlug"));

    const QString id = firstNonBlank(
        { WorkspaceAgentConfig::trimmedText(entryObject, QStringLiteral("projectId")), projectId, slug });
    const QString name
        = firstNonBlank({ WorkspaceAgentConfig::trimmedText(entryObject, QStringLiteral("projectName")), slug });
    const core::JsonReader reader(entryObject);
    QString description;
    // The mere presence of "projectDescription" decides: a blank one leaves the description empty
    // and "description" is not read.
    if (const std::optional<QString> text = reader.optionalTrimmedString(QStringLiteral("projectDescription")))
        description = *text;
    else
        description = reader.trimmedString(QStringLiteral("description"));
    std::optional<QString> accessLevel;
    // The access level is known only for projects of the session; for others it stays unset.
    if (const std::optional<session::UserProject> known = session.projectById(id))
        accessLevel = known->accessLevel;

    const bool exists = QFileInfo(folder).isDir();
    QbLogger::info(QStringLiteral("[WorkspaceAgent] synthesizing local project from workspace config slug=") + slug
        + QStringLiteral(" path=") + folder + QStringLiteral(" exists=")
        + (exists ? QStringLiteral("true") : QStringLiteral("false")));

    WorkspaceProject::Fields fields;
    fields.id = id;
    fields.name = name;
    fields.slug = slug;
    fields.organizationSlug = organizationSlug;
    fields.localPath = folder;
    // The health depends on the folder's existence alone; what is inside is not looked at.
    fields.health = exists ? workspace::WorkspaceHealth::ready : workspace::WorkspaceHealth::needsClone;
    fields.description = description;
    fields.accessLevel = accessLevel;
    fields.createdAt = QDateTime::currentDateTimeUtc();
    return WorkspaceProject(fields);
}

// Puts the code-server check in front of the project's own tools. That check runs for a missing
// project too, so the result can be the code-server label alone.
QCoro::Task<QStringList> WorkspaceAgentProjects::missingDependencyLabelsForProject(
    std::optional<WorkspaceProject> project, std::shared_ptr<CodeServerStart> start)
{
    QStringList labels;
    const bool installed = co_await m_collaborators.controller->isCodeServerInstalled(std::move(start));
    if (!installed)
        labels.append(kCodeServerLabel);
    labels.append(missingDependencyLabelsForProjectSync(project));
    co_return deduplicateLabels(labels);
}

QStringList WorkspaceAgentProjects::missingDependencyLabelsForProjectSync(
    const std::optional<WorkspaceProject>& project) const
{
    // An empty list here can also mean that no snapshot or no project is at hand to check against,
    // not that every tool is installed.
    if (!m_localSnapshot || !project)
        return {};
    QStringList labels;
    for (const workspace::DeveloperToolStatus& tool :
        workspace::ProjectToolRequirements::missingRemoteDevelopmentToolsForProject(*m_localSnapshot, *project)) {
        // The controller reports code-server separately, so naming it here would list it twice
        // under two possibly different names.
        if (tool.executable() != QLatin1String("code-server"))
            labels.append(tool.name());
    }
    return labels;
}

// Keeps the first occurrence of each trimmed label and their order: " Git ", "", "Git", "Node"
// becomes "Git", "Node". The comparison respects case.
QStringList WorkspaceAgentProjects::deduplicateLabels(const QStringList& labels)
{
    QStringList unique;
    for (const QString& label : labels) {
        const QString trimmed = label.trimmed();
        if (!trimmed.isEmpty() && !unique.contains(trimmed))
            unique.append(trimmed);
    }
    return unique;
}

std::optional<CodeServerInstance> WorkspaceAgentProjects::instanceFor(
    const QList<CodeServerInstance>& instances, const QString& projectId, const QString& slug)
{
    std::optional<CodeServerInstance> byId;
    std::optional<CodeServerInstance> bySlug;
    // The whole list is searched because an id match further down beats a slug match found
    // earlier. Among several matches of the same kind the last one counts.
    for (const CodeServerInstance& instance : instances) {
        if (!projectId.isEmpty() && instance.projectId == projectId)
            byId = instance;
        if (!slug.isEmpty() && instance.projectSlug == slug)
            bySlug = instance;
    }
    return byId ? byId : bySlug;
}

// The parameters are taken by value because a coroutine keeps only what its own frame holds:
// references to a caller's objects could dangle once it is suspended.
QCoro::Task<WorkspaceAgentOverviewProject> WorkspaceAgentProjects::localOverviewProject(
    WorkspaceProject project, QList<CodeServerInstance> instances)
{
    const std::optional<CodeServerInstance> instance = instanceFor(instances, project.id(), project.slug());
    WorkspaceAgentOverviewProject overview;
    overview.projectId = project.id();
    overview.projectSlug = project.slug();
    overview.projectName = project.name();
    overview.description = project.description();
    overview.status = instance ? instance->status : CodeServerInstance::stopped;
    overview.remoteUrl = instance ? webUrlOrEmpty(instance->url) : QString();
    overview.needsClone = projectNeedsClone(project);
    overview.iconUrl = projectIconUrlForProject(project.id());
    overview.missingDependencies = co_await missingDependencyLabelsForProject(project);
    co_return overview;
}

QCoro::Task<QList<WorkspaceAgentOverviewProject>> WorkspaceAgentProjects::loadLocalOverviewProjects()
{
    // Both lists are copied before the loop, since each round may suspend and a refresh could
    // replace m_localProjects in the middle of it. All rows therefore rest on the same state of
    // the instances.
    const QList<CodeServerInstance> instances = m_collaborators.controller->listInstances();
    const QList<WorkspaceProject> projects = m_localProjects;
    QList<WorkspaceAgentOverviewProject> overview;
    for (const WorkspaceProject& project : projects)
        overview.append(co_await localOverviewProject(project, instances));
    co_return overview;
}

// The configuration's entries come first, in their own order, then the local projects they do not
// cover. Without a "projects" list the local projects are the whole answer. A field of the wrong
// kind raises and ends the call, so no partial list is returned.
QCoro::Task<QList<WorkspaceAgentOverviewProject>> WorkspaceAgentProjects::loadOverviewProjects()
{
    const std::optional<QJsonObject> config = co_await m_collaborators.reports->workspaceConfig();
    QList<WorkspaceAgentOverviewProject> local = co_await loadLocalOverviewProjects();
    const std::optional<QList<QJsonObject>> entries = WorkspaceAgentConfig::projectEntries(config);
    if (!entries)
        co_return local;
    // Kinds checked even where the values are not used.
    (void)core::JsonReader(*config).optionalString(QStringLiteral("hostname"));

    // Asked for again, because instances may have started or stopped while the local projects were
    // being loaded above.
    const QList<CodeServerInstance> instances = m_collaborators.controller->listInstances();
    const QString baseUrl = WorkspaceAgentConfig::trimmedText(*config, QStringLiteral("remoteDevelopmentBaseUrl"));
    const QString startUrl = WorkspaceAgentConfig::trimmedText(*config, QStringLiteral("workspaceStartUrl"));
    QSet<QString> usedIds;
    QSet<QString> usedSlugs;
    QList<WorkspaceAgentOverviewProject> overview;
    for (const QJsonObject& entry : *entries) {
        const core::JsonReader reader(entry);
        // An entry without a slug is passed over before its port and its other fields are read, so
        // a wrong kind in those cannot raise.
        const QString slug = reader.trimmedString(QStringLiteral("projectSlug"));
        if (slug.isEmpty())
            continue;
        (void)WorkspaceAgentConfig::upstreamPort(entry);
        const std::optional<QString> entryId = reader.optionalTrimmedString(QStringLiteral("projectId"));
        // The slug replaces an absent id. An entry whose id differs from its slug is remembered by
        // id, any other by slug, including one with a present but blank id.
        const QString projectId = entryId.value_or(slug);
        if (!projectId.isEmpty() && projectId != slug)
            usedIds.insert(projectId);
        else
            usedSlugs.insert(slug);

        const std::optional<CodeServerInstance> instance = instanceFor(instances, projectId, slug);
        const std::optional<WorkspaceProject> localProject = localProjectForRequest(projectId, slug);

        WorkspaceAgentOverviewProject project;
        project.projectId = projectId;
        project.projectSlug = slug;
        // The running instance knows its state best; the entry's own status counts only without
        // one, and "stopped" is the last resort.
        if (instance)
            project.status = instance->status;
        else if (const std::optional<QString> status = reader.optionalTrimmedString(QStringLiteral("status")))
            project.status = *status;
        else
            project.status = CodeServerInstance::stopped;
        // Candidates that are not web addresses are skipped: with no instance and an ftp address
        // in "publicUrl", the base URL is taken, then the start URL. If none qualifies, the
        // address stays empty.
        project.remoteUrl = firstWebUrl({ instance ? instance->url : QString(),
            reader.trimmedString(QStringLiteral("publicUrl")), baseUrl, startUrl });
        // All candidates are evaluated before the choice is made, so a field of the wrong kind
        // raises even when an earlier text would win.
        project.description = firstNonBlank({ reader.trimmedString(QStringLiteral("projectDescription")),
            reader.trimmedString(QStringLiteral("description")),
            localProject ? localProject->description() : QString() });
        project.projectName = firstNonBlank({ reader.trimmedString(QStringLiteral("projectName")), slug });
        project.missingDependencies = co_await missingDependencyLabelsForProject(localProject);
        // Without a local project there is no folder to judge, and the flag stays false.
        project.needsClone = localProject && projectNeedsClone(*localProject);
        project.iconUrl = projectIconUrlForProject(projectId);
        overview.append(project);
    }
    // With an entry of id "p1" and slug "shop", the local project "p1" is left out here. An entry
    // with slug "shop" and no id leaves out the local project whose slug is "shop".
    for (const WorkspaceAgentOverviewProject& project : local) {
        if (!usedIds.contains(project.projectId) && !usedSlugs.contains(project.projectSlug))
            overview.append(project);
    }
    co_return overview;
}

std::optional<QString> WorkspaceAgentProjects::projectIconUrlForProject(const QString& projectId) const
{
    const session::AuthSessionService& session = *m_collaborators.session;
    const QString id = projectId.trimmed();
    // The first project with this id decides: if its icon is blank the result is none, and no
    // further project is looked at.
    for (const session::UserProject& project : session.projects()) {
        if (project.id != id)
            continue;
        const QString icon = project.iconUrl.value_or(QString()).trimmed();
        if (icon.isEmpty())
            return std::nullopt;
        return session.resolveBackendMediaUrl(icon);
    }
    return std::nullopt;
}

// Takes user and organization from the session and fills blank fields from the configuration.
// Projects are loaded first and the session is read after signing in, so the page shows the
// session as it is after these waits.
QCoro::Task<QByteArray> WorkspaceAgentProjects::overviewHtml(QString language)
{
    const QList<WorkspaceAgentOverviewProject> projects = co_await loadOverviewProjects();
    co_await m_collaborators.signIn->ensureAuthenticated();
    const session::AuthSessionService& session = *m_collaborators.session;
    const std::optional<QJsonObject> fetched = co_await m_collaborators.reports->workspaceConfig();
    const QJsonObject config = fetched.value_or(QJsonObject());
    const std::optional<session::AuthenticatedUser> user = session.user();
    const std::optional<session::UserOrganization> organization = session.selectedOrganization();
    const auto text = [&config](const QString& key) { return WorkspaceAgentConfig::trimmedText(config, key); };

    WorkspaceAgentOverviewContext context;
    context.userName = firstNonBlank({ user ? user->name : QString(), text(QStringLiteral("userName")) });
    context.userEmail = firstNonBlank({ user ? user->email : QString(), text(QStringLiteral("userEmail")) });
    context.organizationName
        = firstNonBlank({ organization ? organization->name : QString(), text(QStringLiteral("organizationName")) });
    context.userAvatarUrl = session.resolveBackendMediaUrl(firstNonBlank(
        { user ? user->avatarUrl.value_or(QString()) : QString(), text(QStringLiteral("userAvatarUrl")) }));
    context.organizationLogoUrl = session.resolveBackendMediaUrl(
        firstNonBlank({ organization ? organization->logoUrl.value_or(QString()) : QString(),
            text(QStringLiteral("organizationLogoUrl")) }));
    // This machine's own name is used only when the configuration names no host.
    const QString hostName = firstNonBlank(
        { text(QStringLiteral("publicHostname")), text(QStringLiteral("hostname")), QSysInfo::machineHostName() });
    // The first request for a language creates an empty record here. Nothing suspends while the
    // reference is held, so no other call can alter the map in between.
    BuiltOverviewPage& built = m_overviewPages[language];
    // Empty HTML marks a record just created. Otherwise the page is built again only if one of its
    // inputs has changed, which the member-wise comparisons detect; every new input of the page
    // must be stored and compared here as well, or old pages would go on being served.
    if (built.html.isEmpty() || built.context != context || built.hostName != hostName || built.projects != projects) {
        built.html = buildWorkspaceAgentOverviewHtml(context, hostName, language, projects).toUtf8();
        built.context = context;
        built.hostName = hostName;
        built.projects = projects;
    }
    // A copy: co_return moves from what it is given.
    const QByteArray html = built.html;
    co_return html;
}

} // namespace corvane::remote
