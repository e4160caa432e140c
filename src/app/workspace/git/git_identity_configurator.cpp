/*
 * Writes the workspace's Git configuration in a fixed run of steps that report their progress, and
 * can start that run by itself when the tool list shows Git needing attention. The session starts
 * an outer coroutine, which finds Git and turns exceptions into a failure report, and an inner one
 * does the steps and reports its own end. The steps wait for one another, so a run that fails
 * keeps what it has already written. The automatic path uses the same session, follows its events
 * and inspects Git again only after a success.
 */
#include "git_identity_configurator.h"

#include "git_access_token.h"
#include "git_commands.h"
#include "git_server_address.h"
#include "workspace_git_setup.h"

#include "core/app_exception.h"
#include "session/backend_request_exception.h"
#include "workspace/backend/gitlab_public_config_loader.h"
#include "workspace/process/process_exception.h"

#include <algorithm>
#include <utility>

namespace corvane::workspace {

GitIdentityConfigurator::GitIdentityConfigurator(const GitCommands& git, const WorkspaceGitSetup& setup,
    GitAccessToken& token, GitlabPublicConfigLoader& gitlabConfig, ToolStatusAccess tools)
    : m_git(git)
    , m_setup(setup)
    , m_token(token)
    , m_gitlabConfig(gitlabConfig)
    , m_tools(std::move(tools))
{
}

ToolInstallSession GitIdentityConfigurator::configureGitIdentitySession(
    QString email, QString credentialUsername, QString name)
{
    // The callback holds its own copies of the strings but only a pointer to this object, so the
    // configurator has to live until the session's steps have ended.
    return ToolInstallSession::start(
        cancelledMessage, [this, email, credentialUsername, name](ToolInstallReporter reporter) {
            return runIdentitySession(std::move(reporter), email, credentialUsername, name);
        });
}

QCoro::Task<> GitIdentityConfigurator::runIdentitySession(
    ToolInstallReporter reporter, QString email, QString credentialUsername, QString name)
{
    // A failure after a cancel is dropped by the reporter.
    QString failure;
    try {
        const std::optional<QString> git = co_await m_git.resolveGit();
        if (!git) {
            reporter.fail(QStringLiteral("Git wurde nicht gefunden."));
            co_return;
        }
        // The steps report their own success, and a failed token request too, so a normal return
        // adds no report here. Only an exception that leaves them reaches the handlers below and
        // the report after them.
        co_await runIdentitySteps(reporter, *git, email, credentialUsername, name);
        co_return;
    } catch (const ProcessException& error) {
        failure = error.message();
    } catch (...) {
        failure = core::describeException(std::current_exception());
    }
    reporter.fail(failure);
}

QCoro::Task<> GitIdentityConfigurator::runIdentitySteps(
    ToolInstallReporter reporter, QString git, QString email, QString credentialUsername, QString name)
{
    const QString configPath = m_setup.paths().configPath();

    reporter.emitProgress(QStringLiteral("Erstelle Konfigurationsverzeichnis…"));
    // The directory has to exist before the first value is set, because Git does not create
    // missing parent directories for a configuration file.
    m_setup.ensureConfigDirectory();

    reporter.emitProgress(QStringLiteral("Setze user.name=") + name);
    co_await m_git.setFileValue(git, configPath, QStringLiteral("user.name"), name);
    reporter.emitProgress(QStringLiteral("Setze user.email=") + email);
    co_await m_git.setFileValue(git, configPath, QStringLiteral("user.email"), email);

    reporter.emitProgress(QStringLiteral("Setze credential.helper für Workspace…"));
    co_await m_git.setFileCredentialHelper(git, configPath, m_setup.credentialHelperValue());

    const GitlabPublicConfig config = co_await m_gitlabConfig.ensureLoaded();
    const QString host = GitServerAddress::hostOf(config.webOrigin());
    // An empty host only shortens the progress text; pull.rebase is configured either way. The
    // missing host becomes a failure further down, and only when there is a credential to store.
    reporter.emitProgress(host.isEmpty() ? QStringLiteral("Setze pull.rebase=false…")
                                         : QStringLiteral("Setze pull.rebase=false für %1…").arg(host));
    co_await m_setup.configurePullRebase(configPath, git);

    reporter.emitProgress(QStringLiteral("Richte Git Pre-Commit Hook ein…"));
    co_await m_setup.configureHooks(configPath, git);

    reporter.emitProgress(QStringLiteral("GitLab Token wird vorbereitet…"));
    QString token;
    // A backend error ends the run here, with name, e-mail, helper and hooks already written but
    // the scope not yet synced. An answer without a token is no error: it leaves the string empty,
    // and the locally kept token is tried next. Exceptions of another type go up to the outer
    // coroutine.
    try {
        const NativeAppGitTokenResult result = co_await m_token.ensureNativeAppGitToken();
        token = result.token().value_or(QString()).trimmed();
        if (!token.isEmpty())
            reporter.emitProgress(
                QStringLiteral("GitLab PAT %1 (%2) bereitgestellt.").arg(result.patName(), result.action()));
    } catch (const session::BackendRequestException& error) {
        reporter.fail(error.message());
        co_return;
    }
    if (token.isEmpty())
        token = (co_await m_token.loadLocalGitAccessToken()).value_or(QString()).trimmed();

    const QString username = credentialUsername.trimmed();
    // Both parts are needed for a credential. If one is blank, the run skips this step and still
    // goes on to sync the scope and report success.
    if (!username.isEmpty() && !token.isEmpty()) {
        const GitlabPublicConfig reloaded = co_await m_gitlabConfig.ensureLoaded();
        const QString serverHost = GitServerAddress::hostOf(reloaded.webOrigin());
        if (serverHost.isEmpty()) {
            reporter.fail(QStringLiteral("GitLab Web-Origin konnte nicht gelesen werden."));
            co_return;
        }
        // For the URL the helper answers and the credential is kept for.
        const QString key
            = QStringLiteral("credential.%1.username").arg(GitServerAddress::serverUrl(reloaded.webOrigin()));
        reporter.emitProgress(QStringLiteral("Setze %1=%2").arg(key, username));
        co_await m_git.setFileValue(git, configPath, key, username);
        reporter.emitProgress(QStringLiteral("Speichere GitLab-Zugangsdaten…"));
        co_await m_token.storeGitCredential(m_setup.credentialHelperValue(), git, serverHost, token, username);
    } else {
        reporter.emitProgress(QStringLiteral("Kein Git-Token lokal verfügbar – Credentials werden übersprungen."));
    }

    // The workspace scope is synced before the old global values are removed. If the sync throws,
    // the removal is not reached and the global identity stays in place.
    reporter.emitProgress(QStringLiteral("Aktualisiere Workspace-Scope in ~/.gitconfig…"));
    co_await m_setup.syncWorkspaceGitScope(git);

    // The user name is handed on only when this run stored a credential; after a skipped
    // credential step it is empty, so the removal is not told of a name that was not written.
    reporter.emitProgress(QStringLiteral("Entferne alte globale Corvane-Git-Einstellungen…"));
    // Named: a braced list inside a co_await expression is destroyed twice
    // by GCC 12.
    const WorkspaceGitSetup::WrittenIdentity written { name, email,
        username.isEmpty() || token.isEmpty() ? QString() : username, config.webOrigin() };
    co_await m_setup.removeLegacyGlobalGitIdentity(git, written);

    reporter.succeed(QStringLiteral("Git-Konfiguration abgeschlossen."));
}

QCoro::Task<QList<DeveloperToolStatus>> GitIdentityConfigurator::autoConfigureGitIfNeeded(
    QString email, QString credentialUsername, QString name, QList<DeveloperToolStatus> tools)
{
    const auto gitStatus = std::find_if(tools.cbegin(), tools.cend(),
        [](const DeveloperToolStatus& status) { return status.executable() == QLatin1String("git"); });
    // Nothing is started without a Git entry in the list, when Git is not installed, or when its
    // status is already in order. The end check comes first because the iterator may not be read
    // there.
    if (gitStatus == tools.cend() || !gitStatus->installed() || !gitStatus->needsAttention())
        co_return tools;
    const QString trimmedName = name.trimmed();
    const QString trimmedEmail = email.trimmed();
    if (trimmedName.isEmpty() || trimmedEmail.isEmpty())
        co_return tools;

    // Name and e-mail go in trimmed, so the values written are the same ones the later inspection
    // expects. The credential user name is trimmed by the steps themselves.
    const ToolInstallSession session = configureGitIdentitySession(trimmedEmail, credentialUsername, trimmedName);
    std::optional<DeveloperToolInstallState> last;
    // Waiting for the next event suspends this coroutine until the session reports again or ends.
    // A failure or a cancel gives back the caller's list unchanged, without inspecting or
    // persisting.
    while (const std::optional<ToolInstallProgress> event = co_await session.next()) {
        last = event->state();
        if (*last == DeveloperToolInstallState::failure || *last == DeveloperToolInstallState::cancelled)
            co_return tools;
    }
    // A session that ends without an event leaves this optional empty, which compares unequal to
    // success and so also returns the old list.
    if (last != DeveloperToolInstallState::success)
        co_return tools;

    const DeveloperToolStatus inspected = co_await m_tools.inspectGitTool(GitIdentity(trimmedName, trimmedEmail));
    QList<DeveloperToolStatus> updated;
    updated.reserve(tools.size());
    // The entries keep their order and number; only the one for Git is exchanged for the fresh
    // inspection.
    for (const DeveloperToolStatus& status : tools)
        updated.append(status.executable() == QLatin1String("git") ? inspected : status);
    // The cache is written before the list is returned, so an exception from persisting reaches
    // the caller in place of the updated list.
    co_await m_tools.persistToolStatuses(updated);
    co_return updated;
}

} // namespace corvane::workspace
