/*
 * Obtains, stores and reads back the GitLab token that Git operations use. Reading goes to the
 * credential vault, after a leftover legacy file has been moved into it; when nothing is found,
 * the backend is asked for a token, which is then stored locally. Storing writes the app's Git
 * configuration and hands the token to Git's own credential command, then checks the vault for it.
 * The GitLab web origin supplies the host under which a credential is both written and looked up,
 * so both sides must derive it in the same way.
 */
#include "git_access_token.h"

#include "git_commands.h"
#include "git_server_address.h"
#include "legacy_git_credentials.h"
#include "workspace_git_setup.h"

#include "core/json_format_error.h"
#include "core/json_reader.h"
#include "core/ordered_json_object.h"
#include "core/qb_logger.h"
#include "session/backend_request_exception.h"
#include "workspace/backend/gitlab_public_config_loader.h"
#include "workspace/backend/workspace_backend.h"
#include "workspace/process/process_exception.h"
#include "workspace/process/process_output.h"

#include <QFile>

#include <utility>

namespace corvane::workspace {

using core::QbLogger;
using session::BackendRequestException;

namespace {

// Git's credential protocol puts one key=value pair on each line. A username such as "a\nhost=b"
// would add a second host line, so values with a line break or a null character are refused.
bool holdsLineBreak(const QString& value)
{
    return value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')) || value.contains(QChar(0));
}

// A present value comes back trimmed; one of white space alone counts as absent.
std::optional<QString> nonBlank(const std::optional<QString>& value)
{
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    return value->trimmed();
}

} // namespace

GitAccessToken::GitAccessToken(const GitCommands& git, const WorkspaceGitSetup& setup,
    GitlabPublicConfigLoader& gitlabConfig, WorkspaceBackend& backend, core::SecureCredentialStore& store,
    HostName hostName)
    : m_git(git)
    , m_setup(setup)
    , m_gitlabConfig(gitlabConfig)
    , m_backend(backend)
    , m_vault(store)
    , m_hostName(std::move(hostName))
{
}

// Prepares the configuration first and stores the token last, so an exception from an earlier step
// leaves the new token unstored. Configuration entries already written stay in place.
QCoro::Task<> GitAccessToken::storeGitAccessTokenLocally(QString token, QString username)
{
    const QStringList configArguments { QStringLiteral("config") };
    const std::optional<QString> git = co_await m_git.resolveGit();
    if (!git)
        throw ProcessException(
            QStringLiteral("git"), configArguments, QStringLiteral("Git wurde nicht gefunden."), 127);
    const GitlabPublicConfig config = co_await m_gitlabConfig.ensureLoaded();
    const QString host = GitServerAddress::hostOf(config.webOrigin());
    // The old token must move before the new one is stored: both go under the same host, and
    // moving it afterwards could put the old token over the new one.
    if (!host.isEmpty() && QFile::exists(m_setup.paths().legacyCredentialsPath()))
        co_await moveLegacyCredential(host);

    // The directory has to exist before Git writes the configuration file in it.
    m_setup.ensureConfigDirectory();
    const QString configPath = m_setup.paths().configPath();
    co_await m_git.setFileCredentialHelper(*git, configPath, m_setup.credentialHelperValue());
    if (host.isEmpty())
        throw ProcessException(QStringLiteral("git"), configArguments,
            QStringLiteral("GitLab Web-Origin konnte nicht gelesen werden."), 1);
    const QString origin = WorkspaceGitSetup::credentialOrigin(config.webOrigin());
    // Git uses this entry as the default username for addresses of that origin.
    co_await m_git.setFileValue(
        *git, configPath, QStringLiteral("credential.%1.username").arg(origin), username.trimmed());
    co_await m_setup.configurePullRebase(configPath, *git);
    co_await m_setup.configureHooks(configPath, *git);
    co_await m_setup.syncWorkspaceGitScope(*git);
    co_await storeGitCredential(m_setup.credentialHelperValue(), *git, host, token.trimmed(), username.trimmed());
}

// Runs "git credential approve" with the credential on standard input and then confirms the result
// in the vault. Token and username are stored as given, so callers trim them beforehand where
// needed.
QCoro::Task<> GitAccessToken::storeGitCredential(
    QString helper, QString git, QString host, QString token, QString username)
{
    // Exceptions name these arguments only; the helper options are left out, and the token is not
    // among the arguments at all.
    const QStringList reported { QStringLiteral("credential"), QStringLiteral("approve") };
    const QString failed = QStringLiteral("GitLab Zugangsdaten konnten nicht in Git gespeichert werden.");
    if (holdsLineBreak(host) || holdsLineBreak(username) || holdsLineBreak(token))
        throw ProcessException(git, reported,
            QStringLiteral("GitLab Zugangsdaten enthalten einen Zeilenumbruch und wurden nicht gespeichert."), 1);

    QStringList arguments;
    if (!helper.trimmed().isEmpty()) {
        // The empty entry clears the helpers of every configuration file, so
        // that a plain-text "store" helper never receives the token.
        arguments << QStringLiteral("-c") << QStringLiteral("credential.helper=") << QStringLiteral("-c")
                  << QStringLiteral("credential.helper=") + helper;
    }
    arguments << reported;
    // The blank line at the end closes the credential description. Passing it as input keeps the
    // token out of the process list, where arguments can be seen.
    const QByteArray input = QStringLiteral("protocol=%1\nhost=%2\nusername=%3\npassword=%4\n\n")
                                 .arg(GitServerAddress::scheme, host, username, token)
                                 .toUtf8();
    const ProcessRun result = co_await m_git.run(git, arguments, input);
    if (!result.succeeded()) {
        // Git's own error text is preferred; the general message stands in when Git printed
        // nothing.
        const QString message = QString::fromUtf8(result.standardError).trimmed();
        throw ProcessException(git, reported, message.isEmpty() ? failed : message, result.exitCode);
    }
    // Git does not report a helper that failed to store: the store itself
    // must hold the credential now.
    const std::optional<GitCredentialVault::Credential> stored = co_await m_vault.read(GitServerAddress::scheme, host);
    // Comparing the password also catches an older token still in the vault after a failed store.
    if (!stored || stored->password != token)
        throw ProcessException(git, reported, failed, 1);
}

// Moves the host's token from the legacy file into the vault. An unreadable file and failures
// while storing or configuring are logged, not raised, so the caller carries on with whatever the
// vault holds.
QCoro::Task<> GitAccessToken::moveLegacyCredential(QString host)
{
    const QString path = m_setup.paths().legacyCredentialsPath();
    const std::optional<QString> git = co_await m_git.resolveGit();
    if (!git)
        co_return; // it stays for a run with Git
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QbLogger::error(QStringLiteral("[DeveloperWorkspace] The legacy Git credential file cannot be read: %1")
                            .arg(file.errorString()));
        co_return;
    }
    // The content is read completely here, so the file can be closed before the first step that
    // suspends.
    const std::optional<LegacyGitCredentials::Credential> legacy = LegacyGitCredentials::find(file.readAll(), host);
    file.close();

    try {
        if (legacy)
            co_await storeGitCredential(m_setup.credentialHelperValue(), *git, host, legacy->token, legacy->username);
        const QString configPath = m_setup.paths().configPath();
        // The helper entry is switched only if it still holds the legacy value; a different helper
        // in the file is left as it is.
        const QString helper = co_await m_git.fileValue(*git, configPath, QStringLiteral("credential.helper"));
        if (helper == m_setup.legacyCredentialHelperValue())
            co_await m_git.setFileCredentialHelper(*git, configPath, m_setup.credentialHelperValue());
    } catch (...) {
        // The file goes only once its token is safe in the store.
        QbLogger::error(QStringLiteral("[DeveloperWorkspace] The legacy Git credential could not be moved into the "
                                       "secure store; the file stays for a later try"),
            std::current_exception());
        co_return;
    }
    // If the deletion fails, the file is found again on the next load or store and the move is
    // repeated.
    if (!QFile::remove(path))
        QbLogger::error(QStringLiteral("[DeveloperWorkspace] The legacy Git credential file could not be deleted"));
}

// Moves the legacy file first, so that a token found there is already returned by the vault read
// of this same call.
QCoro::Task<std::optional<QString>> GitAccessToken::loadLocalGitAccessToken()
{
    const GitlabPublicConfig config = co_await m_gitlabConfig.ensureLoaded();
    const QString host = GitServerAddress::hostOf(config.webOrigin());
    if (host.isEmpty())
        co_return std::nullopt;
    if (QFile::exists(m_setup.paths().legacyCredentialsPath()))
        co_await moveLegacyCredential(host);
    const std::optional<GitCredentialVault::Credential> stored = co_await m_vault.read(GitServerAddress::scheme, host);
    if (!stored)
        co_return std::nullopt;
    co_return nonBlank(stored->password);
}

// Uses the full load, so a mere query can also trigger the move of the legacy file.
QCoro::Task<bool> GitAccessToken::hasLocalGitAccessToken()
{
    const std::optional<QString> token = co_await loadLocalGitAccessToken();
    co_return token.has_value();
}

// Asks the backend only when no local token is found. A token from there is returned after it has
// been stored; if storing raises, the exception reaches the caller instead of the token.
QCoro::Task<std::optional<QString>> GitAccessToken::resolveGitAccessTokenForOperations(QString username)
{
    const std::optional<QString> local = co_await loadLocalGitAccessToken();
    if (local)
        co_return local;
    const NativeAppGitTokenResult result = co_await ensureNativeAppGitToken();
    const std::optional<QString> token = nonBlank(result.token());
    if (!token)
        co_return std::nullopt;
    co_await storeGitAccessTokenLocally(*token, username);
    co_return token;
}

QCoro::Task<NativeAppGitTokenResult> GitAccessToken::ensureNativeAppGitToken()
{
    // A missing and a blank access token are treated alike, and no request is sent.
    if (m_backend.accessToken().value_or(QString()).trimmed().isEmpty())
        throw BackendRequestException(QStringLiteral("Nicht angemeldet."));
    // Tells the backend whether this computer already holds a usable token; a blank one in the
    // vault is reported as false.
    const bool hasLocalToken = co_await hasLocalGitAccessToken();
    core::OrderedJsonObject body;
    body.insert(QStringLiteral("hostname"), m_hostName());
    body.insert(QStringLiteral("hasLocalToken"), hasLocalToken);
    const session::BackendAnswer answer = co_await m_backend.postForAnswer(ensureNativeAppPath, body);

    // Stays empty for a blank body or one that is not JSON. What that means depends on the status:
    // an error of its own after success, otherwise just no message to show.
    std::optional<QJsonValue> value;
    if (!answer.body.trimmed().isEmpty()) {
        try {
            value = core::JsonReader::parseAnyJson(answer.body);
        } catch (const core::JsonFormatError&) {
            // A proxy's error page or a broken answer: no backend message.
        }
    }
    if (answer.isSuccess()) {
        // A success status alone is not enough: an array or a bare text is valid JSON but has no
        // members to read.
        if (!value || !value->isObject())
            throw BackendRequestException(QStringLiteral("Unerwartete Backend-Antwort."));
        co_return NativeAppGitTokenResult::fromJson(value->toObject());
    }
    // A missing member gives an undefined value, which fails the isString test below, as does a
    // message of another kind.
    const QJsonValue message
        = value && value->isObject() ? value->toObject().value(QStringLiteral("message")) : QJsonValue();
    if (message.isString() && !message.toString().trimmed().isEmpty())
        throw BackendRequestException(message.toString(), answer.status);
    // For example, a 502 with an HTML page ends here, with "(HTTP 502)" in the text and the status
    // passed along.
    throw BackendRequestException(
        QStringLiteral("GitLab Token konnte nicht vorbereitet werden (HTTP %1).").arg(answer.status), answer.status);
}

} // namespace corvane::workspace
