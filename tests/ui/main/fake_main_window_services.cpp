/*
 * Answers the main window's service calls from public members that a test sets beforehand. Loads
 * and tool refreshes follow one order: write a line to the call list, wait while a gate is closed,
 * throw if a failure message is set, then build a new snapshot. A test can therefore see a call
 * while it is held back, and still change its outcome before opening the gate. Installs,
 * uninstalls and the Git identity set-up are passed to the registry-backed services instead and
 * leave no line in the list.
 */
#include "fake_main_window_services.h"

#include "core/app_exception.h"

namespace corvane::testing {

// The id serves as the name too. Being static, it can also build the default tool list in the
// member initialisers.
workspace::DeveloperToolStatus FakeMainWindowServices::tool(const QString& executable, bool installed)
{
    workspace::DeveloperToolStatus::Fields fields;
    fields.name = executable;
    fields.executable = executable;
    fields.installed = installed;
    fields.versionLabel = installed ? QStringLiteral("1.0") : QStringLiteral("Nicht installiert");
    return workspace::DeveloperToolStatus(fields);
}

QCoro::Task<bool> FakeMainWindowServices::hasPersistedToolStatuses()
{
    calls.append(QStringLiteral("persisted"));
    co_return persisted;
}

// The arguments are taken by value because the coroutine may be suspended at the gate, long after
// the caller's own objects have changed or gone.
QCoro::Task<FakeMainWindowServices::Snapshot> FakeMainWindowServices::loadSnapshot(
    std::optional<session::UserOrganization> organization, QList<session::UserProject> projects,
    workspace::GitIdentity expectedGitIdentity, std::optional<Snapshot> reuseToolsFrom)
{
    // Without an organization the line has a dash in place of the slug, such as "load - fresh".
    const QString slug = organization ? organization->slug : QStringLiteral("-");
    calls.append(
        QStringLiteral("load %1 %2").arg(slug, reuseToolsFrom ? QStringLiteral("reuse") : QStringLiteral("fresh")));
    loadIdentities.append(expectedGitIdentity);
    // An open gate is skipped without suspending. The pointer is a QPointer, so a gate that has
    // been destroyed counts as no gate.
    if (loadGate && !loadGate->isOpen())
        co_await loadGate->wait();
    // The message is copied and stays set, so later loads fail as well until the test clears it.
    if (loadFailure)
        throw core::AppException(*loadFailure);
    QList<workspace::WorkspaceProject> built;
    // Without an organization, or with an empty slug, the snapshot has no projects even if some
    // were passed in.
    if (organization && !organization->slug.isEmpty()) {
        for (const session::UserProject& project : projects) {
            workspace::WorkspaceProject::Fields fields;
            fields.id = project.id;
            fields.name = project.name;
            fields.slug = project.slug;
            fields.organizationSlug = organization->slug;
            fields.localPath = QStringLiteral("/work/%1/%2").arg(organization->slug, project.slug);
            built.append(workspace::WorkspaceProject(fields));
        }
    }
    // Reused tools are taken over unchanged. Otherwise freshTools is read only now, so a change
    // made while the load was held back still counts.
    co_return Snapshot(QStringLiteral("/work"), reuseToolsFrom ? reuseToolsFrom->tools() : freshTools, built);
}

// Shares the gate and the failure message with loadSnapshot(). It replaces the whole tool list but
// keeps the root and projects of the snapshot it was given.
QCoro::Task<FakeMainWindowServices::Snapshot> FakeMainWindowServices::refreshToolStatuses(
    Snapshot snapshot, workspace::GitIdentity)
{
    calls.append(QStringLiteral("refresh"));
    if (loadGate && !loadGate->isOpen())
        co_await loadGate->wait();
    if (loadFailure)
        throw core::AppException(*loadFailure);
    co_return Snapshot(snapshot.workspaceRoot(), freshTools, snapshot.projects());
}

QCoro::Task<FakeMainWindowServices::ToolList> FakeMainWindowServices::autoInstallCvCliIfNeeded(ToolList tools)
{
    calls.append(QStringLiteral("cv"));
    // Thrown before the list is extended. The list is a copy, so the caller's own stays as it was
    // either way.
    if (failAutoInstall)
        throw core::AppException(QStringLiteral("cv konnte nicht installiert werden."));
    tools.append(tool(QStringLiteral("cv")));
    co_return tools;
}

// On success the tools come back unchanged; the recorded line is the only trace of the
// configuration.
QCoro::Task<FakeMainWindowServices::ToolList> FakeMainWindowServices::autoConfigureGitIfNeeded(
    QString email, QString credentialUsername, QString name, ToolList tools)
{
    calls.append(QStringLiteral("git %1 %2 %3").arg(email, credentialUsername, name));
    if (failAutoConfigure)
        throw core::AppException(QStringLiteral("Git konnte nicht konfiguriert werden."));
    co_return tools;
}

// The common part of the three targeted refreshes. It records nothing itself, so each caller has
// to add its line first.
QCoro::Task<FakeMainWindowServices::Snapshot> FakeMainWindowServices::patchedTools(
    Snapshot snapshot, QString executable)
{
    // An id without an entry gives a null pointer and does not wait. Gates are kept per tool, so
    // one refresh can be held back while another finishes.
    if (const QPointer<AnswerGate> gate = refreshGates.value(executable); gate && !gate->isOpen())
        co_await gate->wait();
    if (refreshFailure)
        throw core::AppException(*refreshFailure);
    ToolList tools = snapshot.tools();
    // The iterator into the hash is used without a co_await in between, so no other code can
    // change the hash while it is held.
    if (const auto patch = refreshedTools.constFind(executable); patch != refreshedTools.cend()) {
        for (workspace::DeveloperToolStatus& each : tools) {
            // Only tools already in the snapshot are replaced. With a patch for docker and a
            // snapshot of git and brew, the list stays git and brew.
            if (each.executable() == executable)
                each = *patch;
        }
    }
    co_return Snapshot(snapshot.workspaceRoot(), tools, snapshot.projects());
}

QCoro::Task<FakeMainWindowServices::Snapshot> FakeMainWindowServices::refreshRelatedToolStatuses(
    Snapshot snapshot, QString executable, workspace::GitIdentity)
{
    calls.append(QStringLiteral("related ") + executable);
    // The line is written before this, as the executable is moved from here.
    co_return co_await patchedTools(std::move(snapshot), std::move(executable));
}

QCoro::Task<FakeMainWindowServices::Snapshot> FakeMainWindowServices::refreshSingleToolStatus(
    Snapshot snapshot, QString executable, workspace::GitIdentity)
{
    calls.append(QStringLiteral("single ") + executable);
    co_return co_await patchedTools(std::move(snapshot), std::move(executable));
}

QCoro::Task<FakeMainWindowServices::Snapshot> FakeMainWindowServices::refreshGitToolStatus(
    Snapshot snapshot, workspace::GitIdentity)
{
    calls.append(QStringLiteral("git status"));
    // The id is fixed, so a test steers this refresh through the "git" entries of refreshedTools
    // and refreshGates.
    co_return co_await patchedTools(std::move(snapshot), QStringLiteral("git"));
}

// Returns the registry's session as it is, so the job's progress and result come from there and
// not from the answer members.
workspace::ToolInstallSession FakeMainWindowServices::installTool(QString executable)
{
    return m_registry.installTool(std::move(executable));
}

workspace::ToolInstallSession FakeMainWindowServices::installCorvaneExtension(bool forceReinstall)
{
    return m_registry.installCorvaneExtension(forceReinstall);
}

workspace::ToolInstallSession FakeMainWindowServices::uninstallTool(QString executable)
{
    return m_registry.uninstallTool(std::move(executable));
}

bool FakeMainWindowServices::supportsToolUninstall(const QString& executable)
{
    return m_registry.supportsToolUninstall(executable);
}

QCoro::Task<bool> FakeMainWindowServices::openManualHomebrewInstallTerminal()
{
    return m_registry.openManualHomebrewInstallTerminal();
}

// Goes to the registry, unlike openPathInFileManager() below, which is recorded and answered here.
QCoro::Task<bool> FakeMainWindowServices::revealPathInFileManager(QString path)
{
    return m_registry.revealPathInFileManager(std::move(path));
}

workspace::ToolInstallSession FakeMainWindowServices::configureGitIdentitySession(
    QString email, QString credentialUsername, QString name)
{
    return m_registry.configureGitIdentitySession(std::move(email), std::move(credentialUsername), std::move(name));
}

QCoro::Task<QStringList> FakeMainWindowServices::loadManagedToolVersions(workspace::DeveloperToolStatus tool)
{
    return m_registry.loadManagedToolVersions(std::move(tool));
}

void FakeMainWindowServices::updateWorkspaceAgentSnapshot(const Snapshot& snapshot)
{
    // Keeps every snapshot in the order received, so a test can check both how often and with what
    // the agent was updated.
    agentSnapshots.append(snapshot);
}

QCoro::Task<bool> FakeMainWindowServices::launchToolForProject(QString toolId, QString projectPath)
{
    calls.append(QStringLiteral("launch %1 %2").arg(toolId, projectPath));
    co_return launchSucceeds;
}

QCoro::Task<> FakeMainWindowServices::markProjectOpened(QString projectId)
{
    calls.append(QStringLiteral("opened ") + projectId);
    // Makes the function a coroutine, so it returns a finished task although there is nothing to
    // wait for.
    co_return;
}

workspace::GitlabPublicConfig FakeMainWindowServices::gitlabPublicConfig()
{
    return workspace::GitlabPublicConfig(
        QStringLiteral("https://git.example.test"), QStringLiteral("https://git.example.test/api/v4"));
}

QCoro::Task<bool> FakeMainWindowServices::isWorkspaceRootICloudSynced()
{
    // Leaves no line in the call list.
    co_return iCloudSynced;
}

QCoro::Task<std::optional<QString>> FakeMainWindowServices::resolveGitAccessTokenForOperations(QString username)
{
    calls.append(QStringLiteral("token ") + username);
    std::optional<QString> token = gitToken; // co_return would move the member
    co_return token;
}

workspace::ToolInstallSession FakeMainWindowServices::cloneProjectGroup(
    workspace::WorkspaceProject project, QString gitToken, const l10n::AppLocalizations&)
{
    calls.append(QStringLiteral("clone %1 %2").arg(project.id(), gitToken));
    // The flag is copied into the session's job, so the outcome is settled when the clone is
    // requested; changing cloneSucceeds later affects only further clones.
    const bool succeeds = cloneSucceeds;
    return workspace::ToolInstallSession::start(
        QStringLiteral("Abgebrochen"), [succeeds](workspace::ToolInstallReporter reporter) -> QCoro::Task<> {
            if (succeeds)
                reporter.succeed(QStringLiteral("Fertig"));
            else
                reporter.fail(QStringLiteral("Fehlgeschlagen"));
            // The outcome is reported first and the session closed after it.
            reporter.close();
            co_return;
        });
}

QCoro::Task<bool> FakeMainWindowServices::openPathInTerminal(QString path)
{
    calls.append(QStringLiteral("terminal ") + path);
    co_return terminalOpens;
}

QCoro::Task<bool> FakeMainWindowServices::openPathInFileManager(QString path)
{
    calls.append(QStringLiteral("finder ") + path);
    co_return fileManagerOpens;
}

} // namespace corvane::testing
