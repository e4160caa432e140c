#include "project_cloner.h"

#include "clone_repository_paths.h"
#include "clone_script_builder.h"
#include "project_clone_progress_event.h"
#include "project_configuration_links.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"
#include "l10n/app_localizations.h"
#include "session/backend_request_exception.h"
#include "workspace/backend/gitlab_public_config_loader.h"
#include "workspace/backend/workspace_backend.h"
#include "workspace/git/workspace_git_setup.h"
#include "workspace/models/project_access.h"
#include "workspace/process/executable_lookup.h"
#include "workspace/process/process_tree.h"
#include "workspace/process/shell_script_runner.h"

#include <QFileInfo>
#include <QHash>
#include <QProcess>

#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace corvane::workspace {

using core::QbLogger;
using Status = InstallProgressStepStatus;

namespace {

const QString loadReposStep = QStringLiteral("load-repos");
const QString cvCliStep = QStringLiteral("cv-cli");
const QString configLinksStep = QStringLiteral("config-links");
const QString extensionStep = QStringLiteral("extension");
const QString repoStepPrefix = QStringLiteral("repo:");

QString repoStepId(const QString& relativePath)
{
    return repoStepPrefix + relativePath;
}

// The repositories by their paths on the Git server.
QString duplicateFolderMessage(const QString& firstName, const QString& secondName, const QString& folder)
{
    return QStringLiteral("Die Repositories %1 und %2 würden beide im Ordner %3 landen; %2 wird nicht geklont.")
        .arg(firstName, secondName, folder);
}

QString waitingForAnotherCloneMessage(const QString& folder)
{
    return QStringLiteral("Ein anderer Klon arbeitet im Ordner %1; dieser Klon beginnt, sobald jener endet.")
        .arg(folder);
}

void setStep(const ToolInstallReporter& reporter, const QString& id, Status status)
{
    QList<InstallProgressStep> steps = reporter.steps();
    for (InstallProgressStep& step : steps) {
        if (step.id() == id)
            step = step.withStatus(status);
    }
    reporter.setSteps(std::move(steps));
}

// The folders the clone script may make on its way (its mkdir -p and git's
// clone), that are not there now, deepest first: the project folder's
// missing parents, the project folder, and the missing folders on each
// repository's path.
QStringList foldersTheScriptMayMake(const QString& projectPath, const QStringList& relativePaths)
{
    const auto missing = [](const QString& path) {
        const QFileInfo info(path);
        return !info.exists() && !info.isSymLink();
    };
    QStringList made;
    const auto note = [&made](const QString& path) {
        if (!made.contains(path))
            made.append(path);
    };
    for (QString parent = QFileInfo(projectPath).path(); missing(parent) && parent != QFileInfo(parent).path();
         parent = QFileInfo(parent).path())
        note(parent);
    if (missing(projectPath))
        note(projectPath);
    for (const QString& relativePath : relativePaths) {
        QString path = projectPath;
        bool below = missing(projectPath);
        for (const QString& part : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            path += QLatin1Char('/') + part;
            below = below || missing(path);
            if (below)
                note(path);
        }
    }
    // Deeper paths first, so that a folder is empty when its turn comes.
    std::stable_sort(made.begin(), made.end(),
        [](const QString& a, const QString& b) { return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/')); });
    return made;
}

// Removes the folders a cancelled script made, as far as they are empty.
// git removes a clone it did not finish when it is stopped; what else is in
// such a folder now (the user's or another program's work) stays, and so
// does the folder. rmdir removes no link and follows none.
void removeEmptyFoldersOfACancelledScript(const QStringList& folders, const QString& slug)
{
    for (const QString& folder : folders) {
        if (::rmdir(QFile::encodeName(folder).constData()) == 0)
            QbLogger::info(
                QStringLiteral("[DeveloperWorkspace] Abgebrochener Klon von %1: %2 entfernt").arg(slug, folder));
    }
}

// Running events stop with a cancel: the cancelled event is the last one.
void emitRunning(const ToolInstallReporter& reporter, const QString& message)
{
    if (!reporter.isCancelled())
        reporter.emitProgress(message);
}

} // namespace

struct ProjectCloner::Run {
    WorkspaceProject project;
    QString gitToken;
    std::unique_ptr<l10n::AppLocalizations> texts;
    QList<ProjectCloneRepository> repositories;
    QStringList relativePaths;
    QString listGroupPath;
    // The clone script while it runs, for the cancel.
    std::shared_ptr<CancellableChild> script = std::make_shared<CancellableChild>();
};

ProjectCloner::ProjectCloner(WorkspaceBackend& backend, const ExecutableLookup& lookup,
    GitlabPublicConfigLoader& gitlabConfig, const WorkspaceGitSetup& gitSetup, const ShellScriptRunner& runner,
    Neighbours neighbours)
    : m_backend(backend)
    , m_lookup(lookup)
    , m_gitlabConfig(gitlabConfig)
    , m_gitSetup(gitSetup)
    , m_runner(runner)
    , m_neighbours(std::move(neighbours))
{
}

ToolInstallSession ProjectCloner::cloneProjectGroup(
    WorkspaceProject project, QString gitToken, const l10n::AppLocalizations& localizations)
{
    auto run = std::make_shared<Run>();
    run->project = std::move(project);
    run->gitToken = std::move(gitToken);
    // A table of our own: the caller's may go before the session ends.
    run->texts = l10n::lookupAppLocalizations(localizations.localeName());
    const QString cancelled = run->texts->local_clone_cancelled();
    return ToolInstallSession::start(cancelled, [this, run](ToolInstallReporter reporter) {
        reporter.setCancelHandler([script = run->script] { script->cancel(); });
        return runSession(std::move(reporter), run);
    });
}

QCoro::Task<> ProjectCloner::runSession(ToolInstallReporter reporter, std::shared_ptr<Run> run)
{
    std::exception_ptr failure;
    try {
        co_await runSteps(reporter, run);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QbLogger::error(QStringLiteral("[DeveloperWorkspace] Projekt-Klon für %1 ist unerwartet fehlgeschlagen")
                            .arg(run->project.slug()),
            failure);
        reporter.fail(run->texts->local_clone_incomplete());
    }
    reporter.close();
}

QCoro::Task<> ProjectCloner::runSteps(ToolInstallReporter reporter, std::shared_ptr<Run> run)
{
    const WorkspaceProject& project = run->project;
    const l10n::AppLocalizations& texts = *run->texts;

    // Refuse the clone to a non-member, into a folder synced with the cloud,
    // without Git, or without a Git token.
    const QList<session::UserProject> userProjects = co_await m_backend.refreshProjectsForSelectedOrganization();
    if (!canCloneWorkspaceProject(project, userProjects)) {
        reporter.fail(texts.local_clone_membership_required_body(project.name()));
        co_return;
    }
    const bool cloudSynced = co_await m_neighbours.isWorkspaceRootICloudSynced();
    if (cloudSynced) {
        reporter.fail(texts.local_clone_icloud_blocked());
        co_return;
    }
    const bool hasGit = co_await m_lookup.commandExists(QStringLiteral("git"));
    if (!hasGit) {
        reporter.fail(texts.local_clone_git_required());
        co_return;
    }
    if (run->gitToken.trimmed().isEmpty()) {
        reporter.fail(texts.local_clone_git_token_missing());
        co_return;
    }

    // Load the repository list and show the plan: a step for each repository,
    // then the cv CLI, the configuration links and the editor extension.
    reporter.setSteps({ InstallProgressStep(loadReposStep, texts.local_clone_step_load_repos(), Status::running) });
    emitRunning(reporter, texts.local_clone_loading_repos());
    ProjectCloneRepositoriesPayload payload;
    std::exception_ptr loadError;
    try {
        payload = co_await m_backend.fetchProjectCloneRepositories(project.id());
    } catch (...) {
        loadError = std::current_exception();
    }
    if (loadError) {
        setStep(reporter, loadReposStep, Status::failed);
        QbLogger::error(QStringLiteral("[DeveloperWorkspace] Repository-Liste für %1 konnte nicht geladen werden")
                            .arg(project.slug()),
            loadError);
        try {
            std::rethrow_exception(loadError);
        } catch (const session::BackendRequestException& error) {
            reporter.fail(error.message());
        } catch (...) {
            reporter.fail(texts.local_clone_load_repos_failed(core::describeException(loadError)));
        }
        co_return;
    }
    if (payload.repositories().isEmpty()) {
        setStep(reporter, loadReposStep, Status::failed);
        reporter.fail(texts.local_clone_no_repositories());
        co_return;
    }
    QList<InstallProgressStep> plan { InstallProgressStep(
        loadReposStep, texts.local_clone_step_load_repos(), Status::done) };
    // One folder per repository: a repository whose folder an earlier one of
    // the list takes is not cloned (it would re-point that one's origin).
    // Folder names that differ in case only are one folder on the usual
    // macOS file system.
    const QString groupPath = CloneRepositoryPaths::resolveGitlabGroupPathForClone(
        payload.gitlabGroupPath(), project.organizationSlug(), project.slug());
    QHash<QString, QString> folderOwners;
    QStringList refusals;
    for (const ProjectCloneRepository& repository : payload.repositories()) {
        if (repository.name().isEmpty())
            continue;
        const QString path = CloneRepositoryPaths::localRepositoryRelativePath(repository);
        const QString folderKey = path.toCaseFolded();
        const QString gitPath = CloneScriptBuilder::scriptGitPath(repository, groupPath);
        if (const auto owner = folderOwners.constFind(folderKey); owner != folderOwners.cend()) {
            refusals.append(duplicateFolderMessage(*owner, gitPath, path));
            continue;
        }
        folderOwners.insert(folderKey, gitPath);
        run->repositories.append(repository);
        run->relativePaths.append(path);
        plan.append(InstallProgressStep(repoStepId(path), path, Status::pending));
    }
    plan << InstallProgressStep(cvCliStep, texts.local_clone_step_cv_cli(), Status::pending)
         << InstallProgressStep(configLinksStep, texts.local_clone_step_config_links(), Status::pending)
         << InstallProgressStep(extensionStep, texts.local_clone_step_extension(), Status::pending);
    reporter.setSteps(std::move(plan));
    run->listGroupPath = payload.gitlabGroupPath();
    for (const QString& refusal : refusals)
        emitRunning(reporter, refusal);

    // The clone script clones the missing repositories and updates the
    // others; a repository left out above for a taken folder also counts as
    // a failure.
    bool cloneFailed = co_await runCloneScript(reporter, run);
    cloneFailed = cloneFailed || !refusals.isEmpty();
    if (reporter.isCancelled())
        co_return;

    // Install the cv CLI unless it answers already, then configure the
    // workspace's Git hooks.
    setStep(reporter, cvCliStep, Status::running);
    emitRunning(reporter, texts.local_clone_install_cv_cli());
    LineCallback cvLog = [reporter](const QString& line) {
        if (!line.trimmed().isEmpty())
            emitRunning(reporter, line.trimmed());
    };
    std::function<bool()> shouldCancel = [reporter] { return reporter.isCancelled(); };
    const bool cvInstalled = co_await m_neighbours.ensureCvCliInstalled(std::move(cvLog), std::move(shouldCancel));
    if (!cvInstalled && !reporter.isCancelled())
        emitRunning(reporter, texts.local_clone_cv_cli_failed());
    if (!reporter.isCancelled())
        co_await m_gitSetup.ensureWorkspaceGitHooksConfigured();
    setStep(reporter, cvCliStep, reporter.isCancelled() ? Status::skipped : Status::done);
    if (reporter.isCancelled())
        co_return;

    // Link the project's local configuration entries.
    setStep(reporter, configLinksStep, Status::running);
    emitRunning(reporter, texts.local_clone_config_links());
    const ProjectConfigurationLinks::Log linkLog
        = [reporter](const QString& message) { emitRunning(reporter, message); };
    if (ProjectConfigurationLinks::linkLocalConfigurationEntries(linkLog, project.localPath()) == 1) {
        setStep(reporter, configLinksStep, Status::failed);
        cloneFailed = true;
    } else {
        setStep(reporter, configLinksStep, Status::done);
    }
    if (reporter.isCancelled())
        co_return;

    // Install the editor extension into the editors found; its result is not
    // examined.
    setStep(reporter, extensionStep, Status::running);
    emitRunning(reporter, texts.local_clone_install_extension());
    LineCallback extensionProgress = [reporter](const QString& text) { emitRunning(reporter, text); };
    co_await m_neighbours.installExtensionInAvailableEditors(std::move(extensionProgress));
    if (reporter.isCancelled())
        co_return;
    setStep(reporter, extensionStep, Status::done);

    // The session fails when the clone script, a repository or a
    // configuration link failed, and succeeds otherwise.
    if (cloneFailed)
        reporter.fail(texts.local_clone_incomplete());
    else
        reporter.succeed(texts.local_clone_success());
}

QCoro::Task<bool> ProjectCloner::runCloneScript(ToolInstallReporter reporter, std::shared_ptr<Run> run)
{
    const GitlabPublicConfig config = co_await m_gitlabConfig.ensureLoaded();
    emitRunning(reporter, run->texts->local_clone_progress(int(run->repositories.size()), run->listGroupPath));
    const QString groupPath = CloneRepositoryPaths::resolveGitlabGroupPathForClone(
        run->listGroupPath, run->project.organizationSlug(), run->project.slug());
    if (reporter.isCancelled())
        co_return false;
    // Another clone works in this project's folder, in one inside it or in
    // one it lies inside: this one waits, and says so.
    if (const QString holder = m_folderLocks.holderInTheWay(run->project.localPath()); !holder.isEmpty())
        emitRunning(reporter, waitingForAnotherCloneMessage(holder));
    std::function<bool()> cancelled = [reporter] { return reporter.isCancelled(); };
    QCoro::Task<CloneFolderLocks::Hold> acquire = m_folderLocks.acquire(run->project.localPath(), std::move(cancelled));
    const CloneFolderLocks::Hold hold = co_await std::move(acquire);
    if (!hold || reporter.isCancelled())
        co_return false;

    const QString script = CloneScriptBuilder::build(config.webOrigin(), groupPath, run->project.localPath(),
        run->repositories, m_gitSetup.credentialHelperValue(),
        WorkspaceGitPaths::normalizeForGitConfig(m_gitSetup.paths().configPath()));
    const QString slug = run->project.slug();
    LineCallback onLine = [reporter, run, slug](const QString& line) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || reporter.isCancelled())
            return;
        if (const std::optional<ProjectCloneProgressEvent> event
            = parseProjectCloneProgressLine(trimmed, run->relativePaths)) {
            setStep(reporter, repoStepId(event->stepLabel()), event->status());
            if (isProjectCloneFailureLogLine(trimmed))
                QbLogger::error(QStringLiteral("[DeveloperWorkspace] Klonen von %1/%2 fehlgeschlagen")
                                    .arg(slug, event->stepLabel()),
                    std::make_exception_ptr(std::runtime_error(trimmed.toStdString())));
        }
        reporter.emitProgress(trimmed);
    };
    ProcessCallback onProcess = [script = run->script](QProcess* process) { script->take(process); };
    const QStringList made = foldersTheScriptMayMake(run->project.localPath(), run->relativePaths);
    const int exitCode = co_await m_runner.runShellScript(script, std::move(onLine), std::move(onProcess));
    run->script->release();
    if (reporter.isCancelled()) {
        // Once nothing of the script writes any more (git ends after the
        // shell that ran it), the empty folders it made go again; this
        // clone still holds the project folder.
        co_await run->script->untilStopped();
        removeEmptyFoldersOfACancelledScript(made, slug);
        co_return false;
    }

    bool failed = exitCode != 0;
    QList<InstallProgressStep> steps = reporter.steps();
    for (InstallProgressStep& step : steps) {
        if (!step.id().startsWith(repoStepPrefix))
            continue;
        if (step.status() == Status::running)
            step = step.withStatus(exitCode == 0 ? Status::done : Status::failed);
        else if (step.status() == Status::pending)
            step = step.withStatus(Status::skipped);
        failed = failed || step.status() == Status::failed;
    }
    reporter.setSteps(std::move(steps));
    co_return failed;
}

} // namespace corvane::workspace
