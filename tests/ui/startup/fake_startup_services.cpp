/*
 * Stands in for the services the start-up sequence talks to, answering from public fields that a
 * test fills in beforehand. Calls append a line to one shared list, so a test can check the order
 * across roles as well as the arguments. Where a call can be made to fail, the line is recorded
 * first and the failure raised afterwards, so failed attempts show up too. Sign-in state is
 * shared: the bootstrap exchange and the session restore write it, and the user lookup derives its
 * result from it.
 */
#include "fake_startup_services.h"

#include "session/backend_transport_error.h"

#include <stdexcept>

namespace corvane::testing {

using workspace::ToolCheckItem;
using workspace::ToolCheckItemStatus;
using workspace::ToolCheckProgress;

// Matches the whole name against the failing list; these short names can differ from the recorded
// line, as "defaults" does from "ensureWorkspaceDefaults". From a coroutine the exception reaches
// the caller when the task is awaited, from a plain function at the call itself.
void FakeStartupServices::failIfAsked(const QString& call) const
{
    // Has to come before the general check, which would otherwise raise a plain runtime_error for
    // "exchange" and hide the transport error type.
    if (call == QLatin1String("exchange") && failing.contains(call))
        throw session::BackendTransportError(QStringLiteral("connection refused"));
    if (failing.contains(call))
        throw std::runtime_error((call + QStringLiteral(" failed")).toStdString());
}

ui::StartupServices FakeStartupServices::of(const std::shared_ptr<FakeStartupServices>& fake)
{
    // The EditorTrust pointer shares ownership with fake, so the object behind the other arguments
    // stays alive as long as a copy of that pointer is held.
    return ui::StartupServices { *fake, *fake, *fake, *fake, *fake, *fake,
        std::shared_ptr<const workspace::EditorTrust>(fake, fake.get()), *fake, *fake };
}

QCoro::Task<std::optional<update::AppVersionCheckResult>> FakeStartupServices::checkForUpdate()
{
    calls.append(QStringLiteral("checkForUpdate"));
    co_return updateResult;
}

QCoro::Task<std::optional<update::AppUpdateFailureInfo>> FakeStartupServices::consumePendingUpdateFailure()
{
    calls.append(QStringLiteral("consumePendingUpdateFailure"));
    std::optional<update::AppUpdateFailureInfo> failure;
    // The log path has a default value, so the flag alone decides whether a failure is reported.
    if (pendingUpdateFailure)
        failure = update::AppUpdateFailureInfo { pendingUpdateLog };
    co_return failure;
}

update::AppUpdateSession FakeStartupServices::install(update::RemoteAppUpdateAsset asset)
{
    calls.append(QStringLiteral("installUpdate ") + asset.fileName);
    failIfAsked(QStringLiteral("installUpdate"));
    update::AppUpdateSession session;
    for (const update::AppUpdateProgress& event : updateEvents)
        session.progress.add(event);
    // All events are added and the stream closed before the session is handed over, so a reader
    // reaches the end without further help from the test.
    session.progress.close();
    session.cancel = [] {};
    return session;
}

const core::WorkspaceContext& FakeStartupServices::load()
{
    calls.append(QStringLiteral("loadContext"));
    return context;
}

void FakeStartupServices::configureWorkspaceBackendUrl(core::WorkspaceContextSource&)
{
    calls.append(QStringLiteral("configureWorkspaceBackendUrl"));
    failIfAsked(QStringLiteral("configure"));
}

QCoro::Task<bool> FakeStartupServices::restoreWorkspaceBootstrapSession(QString token, QString deviceId)
{
    calls.append(QStringLiteral("exchange ") + token + QLatin1Char(' ') + deviceId);
    // Runs before the failure check, so the hook takes effect even when the exchange is set to
    // fail. A false answer leaves signedIn as it was.
    if (duringExchange)
        duringExchange();
    failIfAsked(QStringLiteral("exchange"));
    if (exchangeAnswer)
        signedIn = true;
    co_return exchangeAnswer;
}

QCoro::Task<> FakeStartupServices::restoreSession()
{
    calls.append(QStringLiteral("restoreSession"));
    if (restoreGate)
        co_await restoreGate->wait();
    // Read only after the gate, so a test can still change storedSession while the restore waits.
    // This assigns rather than only setting true: with storedSession false, an earlier sign-in is
    // dropped.
    signedIn = storedSession;
    co_return;
}

QCoro::Task<bool> FakeStartupServices::selectOrganizationForWorkspaceCorvaneId(QString workspaceId)
{
    calls.append(QStringLiteral("selectOrganization ") + workspaceId);
    co_return false;
}

const std::optional<session::AuthenticatedUser>& FakeStartupServices::user() const
{
    // Rebuilt on each call because the interface returns a reference; a reference kept from an
    // earlier call sees the new value.
    m_user = signedIn ? std::optional(signedInUser) : std::nullopt;
    return m_user;
}

QCoro::Task<bool> FakeStartupServices::hasPersistedToolStatuses()
{
    calls.append(QStringLiteral("hasPersistedToolStatuses"));
    co_return persistedToolStatuses;
}

workspace::ProgressStream<ToolCheckProgress> FakeStartupServices::inspectToolsWithProgress(
    std::optional<workspace::GitIdentity> expectedGitIdentity)
{
    calls.append(QStringLiteral("inspectTools"));
    // A missing identity is stored as one with empty strings, keeping one entry per check.
    checkIdentities.append(expectedGitIdentity.value_or(workspace::GitIdentity(QString(), QString())));
    for (const ToolCheckProgress& event : toolEvents)
        toolStream.add(event);
    if (closeToolStream)
        toolStream.close();
    return toolStream;
}

QCoro::Task<FakeStartupServices::ToolList> FakeStartupServices::autoInstallCvCliIfNeeded(ToolList tools)
{
    calls.append(QStringLiteral("cv ") + QString::number(tools.size()));
    failIfAsked(QStringLiteral("cv"));
    co_return tools;
}

QCoro::Task<> FakeStartupServices::ensureConfigured() const
{
    calls.append(QStringLiteral("trust"));
    failIfAsked(QStringLiteral("trust"));
    co_return;
}

QCoro::Task<FakeStartupServices::ToolList> FakeStartupServices::autoConfigureGitIfNeeded(
    QString email, QString credentialUsername, QString name, ToolList tools)
{
    calls.append(
        QStringList { QStringLiteral("git"), email, credentialUsername, name, QString::number(tools.size()) }.join(
            QLatin1Char('|')));
    failIfAsked(QStringLiteral("git"));
    co_return tools;
}

QCoro::Task<> FakeStartupServices::ensureWorkspaceDefaults()
{
    calls.append(QStringLiteral("ensureWorkspaceDefaults"));
    failIfAsked(QStringLiteral("defaults"));
    co_return;
}

QCoro::Task<workspace::DeveloperWorkspaceSnapshot> FakeStartupServices::loadSnapshot(
    std::optional<session::UserOrganization>, QList<session::UserProject>, workspace::WorkspaceSnapshotOptions)
{
    calls.append(QStringLiteral("loadSnapshot"));
    failIfAsked(QStringLiteral("snapshot"));
    co_return workspace::DeveloperWorkspaceSnapshot(QStringLiteral("/workspace"), {}, {});
}

QCoro::Task<workspace::DeveloperWorkspaceSnapshot> FakeStartupServices::refreshToolStatuses(
    workspace::DeveloperWorkspaceSnapshot snapshot, std::optional<workspace::GitIdentity>)
{
    calls.append(QStringLiteral("refreshTools"));
    co_return snapshot;
}

QCoro::Task<> FakeStartupServices::startIfNeeded(std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot)
{
    calls.append(QStringLiteral("startAgent"));
    // Kept before the failure check, so a test can inspect the snapshot even when the agent start
    // fails.
    agentSnapshot = std::move(snapshot);
    failIfAsked(QStringLiteral("agent"));
    co_return;
}

ToolCheckProgress FakeStartupServices::toolEvent(const QList<QPair<QString, ToolCheckItemStatus>>& rows, bool done)
{
    QList<ToolCheckItem> items;
    for (const auto& [name, status] : rows) {
        std::optional<workspace::DeveloperToolStatus> tool;
        // The done flag, not the row's status, decides whether a tool is attached. In a final
        // event "Git" gets the executable "git" and installed set to true.
        if (done) {
            workspace::DeveloperToolStatus::Fields fields;
            fields.name = name;
            fields.executable = name.toLower();
            fields.installed = true;
            tool = workspace::DeveloperToolStatus(fields);
        }
        items.append(ToolCheckItem(name, name.toLower(), status, tool));
    }
    return ToolCheckProgress(items, done);
}

QList<ToolCheckProgress> FakeStartupServices::usualToolCheck()
{
    return {
        toolEvent({ { QStringLiteral("Homebrew"), ToolCheckItemStatus::pending },
            { QStringLiteral("Git"), ToolCheckItemStatus::pending } }),
        toolEvent({ { QStringLiteral("Homebrew"), ToolCheckItemStatus::checking },
            { QStringLiteral("Git"), ToolCheckItemStatus::checking } }),
        toolEvent({ { QStringLiteral("Homebrew"), ToolCheckItemStatus::installed },
            { QStringLiteral("Git"), ToolCheckItemStatus::checking } }),
        toolEvent({ { QStringLiteral("Homebrew"), ToolCheckItemStatus::installed },
                      { QStringLiteral("Git"), ToolCheckItemStatus::installed } },
            true),
    };
}

} // namespace corvane::testing
