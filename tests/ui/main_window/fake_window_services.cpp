/*
 * Answers the window's service calls from public members that a test sets, and records most of
 * them as text lines in calls. Snapshot loads and tool refreshes are coroutines that share one
 * order: record the call, wait at a closed gate, throw if a failure is set, then build the answer.
 * A test can therefore see that a call has started, change the answers while it is held, and open
 * the gate to let it finish with the new ones. Tool checks and install jobs are passed on to the
 * objects in toolCheck and jobs, which the test must set first.
 */
#include "fake_window_services.h"

#include "core/app_exception.h"

namespace corvane::testing {

// The executable doubles as the display name, so tool("git", false) gives a status named git that
// is not installed.
workspace::DeveloperToolStatus FakeWindowServices::tool(const QString& executable, bool installed)
{
    workspace::DeveloperToolStatus::Fields fields;
    fields.name = executable;
    fields.executable = executable;
    fields.installed = installed;
    fields.versionLabel = installed ? QStringLiteral("1.0") : QStringLiteral("Nicht installiert");
    return workspace::DeveloperToolStatus(fields);
}

remote::RemoteDevelopmentNetworkAccess FakeWindowServices::networkAccess() const
{
    return cloud ? remote::RemoteDevelopmentNetworkAccess::cloud : remote::RemoteDevelopmentNetworkAccess::localhost;
}

QCoro::Task<bool> FakeWindowServices::hasPersistedToolStatuses()
{
    calls.append(QStringLiteral("persisted"));
    co_return persisted;
}

QCoro::Task<FakeWindowServices::Snapshot> FakeWindowServices::loadSnapshot(
    std::optional<session::UserOrganization> organization, QList<session::UserProject> projects,
    workspace::WorkspaceSnapshotOptions options)
{
    // A reference into a parameter taken by value. The coroutine keeps its own copy of options, so
    // this stays valid across the wait below.
    const std::optional<Snapshot>& reuseToolsFrom = options.reuseToolsFrom;
    const QString slug = organization ? organization->slug : QStringLiteral("-");
    // Recorded before the gate, so a held load is already visible. Without an organization the
    // line reads "load - fresh".
    calls.append(
        QStringLiteral("load %1 %2").arg(slug, reuseToolsFrom ? QStringLiteral("reuse") : QStringLiteral("fresh")));
    // A load without an identity adds a default one, so the list has one entry per load and its
    // indexes match the order of the loads.
    loadIdentities.append(options.expectedGitIdentity.value_or(workspace::GitIdentity()));
    // The gate is a QPointer: unset or already destroyed, it reads as null and the load goes
    // straight on.
    if (loadGate && !loadGate->isOpen())
        co_await loadGate->wait();
    // Checked after the wait, so a failure set or removed while the load was held still counts.
    if (loadFailure)
        throw core::AppException(*loadFailure);
    QList<workspace::WorkspaceProject> built;
    // No organization, or one with an empty slug, gives a snapshot with no projects, whatever was
    // passed in.
    if (organization && !organization->slug.isEmpty()) {
        for (const session::UserProject& project : projects) {
            workspace::WorkspaceProject::Fields fields;
            fields.id = project.id;
            fields.name = project.name;
            fields.slug = project.slug;
            fields.organizationSlug = organization->slug;
            // Organization alpha and project alpha-one give "/work/alpha/alpha-one". Nothing is
            // created on disk.
            fields.localPath = QStringLiteral("/work/%1/%2").arg(organization->slug, project.slug);
            built.append(workspace::WorkspaceProject(fields));
        }
    }
    // With a snapshot to reuse, its tools are carried over and freshTools is ignored, so a test
    // can tell the two kinds of load apart by their tools as well.
    co_return Snapshot(QStringLiteral("/work"), reuseToolsFrom ? reuseToolsFrom->tools() : freshTools, built);
}

// Only the tools are replaced by freshTools; root and projects stay those of the snapshot handed
// in. It shares loadGate and loadFailure with loadSnapshot, so one setting affects both.
QCoro::Task<FakeWindowServices::Snapshot> FakeWindowServices::refreshToolStatuses(
    Snapshot snapshot, std::optional<workspace::GitIdentity>)
{
    calls.append(QStringLiteral("refresh"));
    if (loadGate && !loadGate->isOpen())
        co_await loadGate->wait();
    if (loadFailure)
        throw core::AppException(*loadFailure);
    co_return Snapshot(snapshot.workspaceRoot(), freshTools, snapshot.projects());
}

QCoro::Task<FakeWindowServices::ToolList> FakeWindowServices::autoInstallCvCliIfNeeded(ToolList tools)
{
    calls.append(QStringLiteral("cv"));
    if (failAutoInstall)
        throw core::AppException(QStringLiteral("cv konnte nicht installiert werden."));
    // Added to the coroutine's own copy of the list, so the caller's list is unchanged. The
    // default git and brew come back as git, brew and cv.
    tools.append(tool(QStringLiteral("cv")));
    co_return tools;
}

QCoro::Task<FakeWindowServices::ToolList> FakeWindowServices::autoConfigureGitIfNeeded(
    QString email, QString credentialUsername, QString name, ToolList tools)
{
    // Recorded before the failure check, so a failed set-up still leaves its line. On success the
    // tools come back as they were.
    calls.append(QStringLiteral("git %1 %2 %3").arg(email, credentialUsername, name));
    if (failAutoConfigure)
        throw core::AppException(QStringLiteral("Git konnte nicht konfiguriert werden."));
    co_return tools;
}

QCoro::Task<FakeWindowServices::Snapshot> FakeWindowServices::patchedTools(Snapshot snapshot, QString executable)
{
    // Each executable has its own gate, so one refresh can be held while another passes; an id
    // without an entry yields a null pointer and does not wait. The local copy keeps the check and
    // the wait on the same gate.
    if (const QPointer<AnswerGate> gate = refreshGates.value(executable); gate && !gate->isOpen())
        co_await gate->wait();
    if (refreshFailure)
        throw core::AppException(*refreshFailure);
    ToolList tools = snapshot.tools();
    // Looked up after the wait, so a status entered while the refresh was held is used.
    if (const auto patch = refreshedTools.constFind(executable); patch != refreshedTools.cend()) {
        for (workspace::DeveloperToolStatus& each : tools) {
            // Replaces entries but never adds one: a patch for docker leaves a snapshot of git and
            // brew as it is.
            if (each.executable() == executable)
                each = *patch;
        }
    }
    co_return Snapshot(snapshot.workspaceRoot(), tools, snapshot.projects());
}

QCoro::Task<FakeWindowServices::Snapshot> FakeWindowServices::refreshRelatedToolStatuses(
    Snapshot snapshot, QString executable, std::optional<workspace::GitIdentity>)
{
    calls.append(QStringLiteral("related ") + executable);
    // The related, single and Git refreshes differ only in the line they record; the gate, failure
    // and patch in patchedTools are common to them.
    co_return co_await patchedTools(std::move(snapshot), executable);
}

QCoro::Task<FakeWindowServices::Snapshot> FakeWindowServices::refreshSingleToolStatus(
    Snapshot snapshot, QString executable, std::optional<workspace::GitIdentity>)
{
    calls.append(QStringLiteral("single ") + executable);
    co_return co_await patchedTools(std::move(snapshot), executable);
}

QCoro::Task<FakeWindowServices::Snapshot> FakeWindowServices::refreshGitToolStatus(
    Snapshot snapshot, std::optional<workspace::GitIdentity>)
{
    calls.append(QStringLiteral("git status"));
    co_return co_await patchedTools(std::move(snapshot), QStringLiteral("git"));
}

workspace::ProgressStream<workspace::ToolCheckProgress> FakeWindowServices::inspectToolsWithProgress(
    std::optional<workspace::GitIdentity> identity)
{
    // Dereferenced without a check and null by default, so the test must set toolCheck before the
    // window asks for a tool check.
    return toolCheck->inspectToolsWithProgress(std::move(identity));
}

workspace::ToolInstallSession FakeWindowServices::installTool(const workspace::DeveloperToolStatus& shown)
{
    // This and the other methods that go to jobs need that pointer set, and they leave no line in
    // calls; their effects have to be checked on the object behind it.
    return jobs->installTool(shown);
}

workspace::ToolInstallSession FakeWindowServices::installCorvaneExtension(bool forceReinstall)
{
    return jobs->installCorvaneExtension(forceReinstall);
}

workspace::ToolInstallSession FakeWindowServices::uninstallTool(const QString& executable)
{
    return jobs->uninstallTool(executable);
}

bool FakeWindowServices::supportsToolUninstall(const QString& executable) const
{
    return jobs->supportsToolUninstall(executable);
}

QCoro::Task<bool> FakeWindowServices::openManualHomebrewInstallTerminal()
{
    return jobs->openManualHomebrewInstallTerminal();
}

QCoro::Task<bool> FakeWindowServices::revealPathInFileManager(QString path)
{
    return jobs->revealPathInFileManager(std::move(path));
}

workspace::ToolInstallSession FakeWindowServices::configureGitIdentitySession(
    QString email, QString credentialUsername, QString name)
{
    return jobs->configureGitIdentitySession(std::move(email), std::move(credentialUsername), std::move(name));
}

QCoro::Task<QStringList> FakeWindowServices::loadManagedToolVersions(workspace::DeveloperToolStatus tool)
{
    return jobs->loadManagedToolVersions(std::move(tool));
}

void FakeWindowServices::updateLocalSnapshot(const Snapshot& snapshot)
{
    // Keeps a copy of every snapshot in the order received, apart from calls, so a test can check
    // the sequence handed over.
    agentSnapshots.append(snapshot);
}

QCoro::Task<bool> FakeWindowServices::launchToolForProject(QString toolId, QString projectPath)
{
    calls.append(QStringLiteral("launch %1 %2").arg(toolId, projectPath));
    co_return launchSucceeds;
}

QCoro::Task<> FakeWindowServices::markProjectOpened(QString projectId)
{
    calls.append(QStringLiteral("opened ") + projectId);
    // The body awaits nothing, so this statement is what makes the function a coroutine.
    co_return;
}

workspace::GitlabPublicConfig FakeWindowServices::gitlabPublicConfig() const
{
    return workspace::GitlabPublicConfig(
        QStringLiteral("https://git.example.test"), QStringLiteral("https://git.example.test/api/v4"));
}

QCoro::Task<bool> FakeWindowServices::isWorkspaceRootICloudSynced()
{
    co_return iCloudSynced;
}

QCoro::Task<std::optional<QString>> FakeWindowServices::resolveGitAccessTokenForOperations(QString username)
{
    calls.append(QStringLiteral("token ") + username);
    std::optional<QString> token = gitToken; // co_return would move the member
    co_return token;
}

workspace::ToolInstallSession FakeWindowServices::cloneProjectGroup(
    workspace::WorkspaceProject project, QString gitToken, const l10n::AppLocalizations&)
{
    calls.append(QStringLiteral("clone %1 %2").arg(project.id(), gitToken));
    // Copied so that the session keeps the outcome set at the time of the call; changing
    // cloneSucceeds later affects only the next clone.
    const bool succeeds = cloneSucceeds;
    return workspace::ToolInstallSession::start(
        QStringLiteral("Abgebrochen"), [succeeds](workspace::ToolInstallReporter reporter) -> QCoro::Task<> {
            if (succeeds)
                reporter.succeed(QStringLiteral("Fertig"));
            else
                reporter.fail(QStringLiteral("Fehlgeschlagen"));
            // Comes after the outcome is reported, on both paths, so the session ends with a
            // result.
            reporter.close();
            co_return;
        });
}

QCoro::Task<bool> FakeWindowServices::openProjectFolderInTerminal(QString path)
{
    calls.append(QStringLiteral("terminal ") + path);
    co_return terminalOpens;
}

QCoro::Task<bool> FakeWindowServices::openProjectFolderInFileManager(QString path)
{
    // The word "finder" is recorded on every platform. The path is not checked and nothing is
    // opened.
    calls.append(QStringLiteral("finder ") + path);
    co_return fileManagerOpens;
}

} // namespace corvane::testing
