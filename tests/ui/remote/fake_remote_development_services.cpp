/*
 * Plays the services behind the remote development page with a single object that the tests can
 * script and inspect. Each coroutine passes through answer(), where a script stored under the
 * call's name can hold it at a gate or make it throw. All but the loading of the context first add
 * a line to the calls list, so a held or failed call is still on record. State changes come after
 * the answer, except in the start of the server, and changed() tells the listeners about those
 * that are announced. The plain setters let a test change state as if from outside, without a
 * recorded call.
 */
#include "fake_remote_development_services.h"

#include "core/app_exception.h"

namespace corvane::testing {

std::shared_ptr<ui::RemoteDevelopmentServices> FakeRemoteDevelopmentServices::of(
    const std::shared_ptr<FakeRemoteDevelopmentServices>& fake)
{
    // The aliasing constructor gives the host pointer a share in the ownership of the fake.
    // Whoever holds it also keeps alive the object that the other five entries refer to.
    return std::make_shared<ui::RemoteDevelopmentServices>(ui::RemoteDevelopmentServices {
        std::shared_ptr<ui::RemoteDevelopmentHost>(fake, fake.get()), *fake, *fake, *fake, *fake, *fake });
}

// The receiver is the context of the connection, so Qt drops the callback when the receiver is
// destroyed. The returned handle allows an earlier disconnect.
QMetaObject::Connection FakeRemoteDevelopmentServices::onChanged(QObject* receiver, std::function<void()> callback)
{
    return connect(this, &FakeRemoteDevelopmentServices::changed, receiver, std::move(callback));
}

QCoro::Task<> FakeRemoteDevelopmentServices::answer(QString call) const
{
    // A name without an entry yields a default-constructed script. The copy is taken before any
    // waiting, so replacing the entry meanwhile affects later calls only.
    const Script script = scripts.value(call);
    if (script.gate)
        co_await script.gate->wait();
    // Comes after the gate, so a test can hold a call, look at the waiting state and then let it
    // fail. The exception leaves through the caller's co_await and skips the rest of that method.
    if (script.raise)
        script.raise();
}

QCoro::Task<core::WorkspaceContext> FakeRemoteDevelopmentServices::loadWorkspaceContext()
{
    co_await answer(QStringLiteral("context"));
    co_return context;
}

std::optional<QString> FakeRemoteDevelopmentServices::projectIconUrl(const QString& projectId) const
{
    // Keeps an unknown project apart from one whose stored URL is empty.
    if (!iconUrls.contains(projectId))
        return std::nullopt;
    return iconUrls.value(projectId);
}

void FakeRemoteDevelopmentServices::updateLocalSnapshot(const Snapshot& snapshot)
{
    agentSnapshots.append(snapshot);
}

QCoro::Task<> FakeRemoteDevelopmentServices::startLocalRemoteDevelopment(Snapshot snapshot)
{
    calls.append(QStringLiteral("start"));
    agentSnapshots.append(snapshot);
    // Set before the answer, so a start that is held or fails already counts as running. No
    // changed() is sent here.
    serverRunning = true;
    co_await answer(QStringLiteral("start"));
}

QCoro::Task<> FakeRemoteDevelopmentServices::stopLocalRemoteDevelopment()
{
    calls.append(QStringLiteral("stop"));
    co_await answer(QStringLiteral("stop"));
    // Reached only if the answer did not throw; a failed stop leaves the server, the instances and
    // the tunnel as they were. One signal at the end covers all three changes.
    serverRunning = false;
    for (remote::CodeServerInstance& each : instances)
        each.status = remote::CodeServerInstance::stopped;
    tunnel = TunnelState::disconnected;
    Q_EMIT changed();
}

QCoro::Task<> FakeRemoteDevelopmentServices::restartForNetworkAccessChange(Snapshot)
{
    calls.append(QStringLiteral("restart"));
    co_await answer(QStringLiteral("restart"));
}

QCoro::Task<> FakeRemoteDevelopmentServices::setNetworkAccess(Access value)
{
    // The recorded line carries the value, while the script is looked up under the bare word
    // "access", so one script serves each value.
    calls.append(QStringLiteral("access ") + remote::networkAccessName(value));
    co_await answer(QStringLiteral("access"));
    access = value;
    Q_EMIT changed();
}

QCoro::Task<> FakeRemoteDevelopmentServices::setCloudPublicHostname(QString value)
{
    // The recorded line is where a test finds the host name; no field is set from it.
    calls.append(QStringLiteral("hostname ") + value);
    co_await answer(QStringLiteral("hostname"));
    Q_EMIT changed();
}

QCoro::Task<> FakeRemoteDevelopmentServices::setCloudOverviewUrl(QString url)
{
    calls.append(QStringLiteral("overviewUrl ") + url);
    co_await answer(QStringLiteral("overviewUrl"));
    overview = url;
    Q_EMIT changed();
}

QString FakeRemoteDevelopmentServices::overviewUrl(const std::optional<QString>& language) const
{
    return language ? overview + QStringLiteral("?lang=") + *language : overview;
}

QString FakeRemoteDevelopmentServices::serverDomainLabel() const
{
    // Not a coroutine, so the failure is switched on by a flag instead of a script and is thrown
    // straight at the caller.
    if (domainLabelRaises)
        throw core::AppException(QStringLiteral("Die Übersichts-URL ist ungültig: ") + overview);
    return domainLabel;
}

QCoro::Task<bool> FakeRemoteDevelopmentServices::isCodeServerInstalled(std::shared_ptr<remote::CodeServerStart>) const
{
    calls.append(QStringLiteral("installed"));
    co_await answer(QStringLiteral("installed"));
    co_return codeServerInstalled;
}

QCoro::Task<remote::CodeServerInstance> FakeRemoteDevelopmentServices::startLocal(QString, QString, QString projectSlug,
    QList<workspace::WorkspaceRepository>, QString, std::optional<int>, std::shared_ptr<remote::CodeServerStart>)
{
    calls.append(QStringLiteral("startCodeServer ") + projectSlug);
    co_await answer(QStringLiteral("startCodeServer"));
    const remote::CodeServerInstance started
        = instance(projectSlug, true, QStringLiteral("http://127.0.0.1:9400/project/%1/").arg(projectSlug));
    // Removing the old entry first keeps one instance per slug when a project is started again;
    // the new one goes to the end of the list.
    instances.removeIf([&](const remote::CodeServerInstance& each) { return each.projectSlug == projectSlug; });
    instances.append(started);
    Q_EMIT changed();
    co_return started;
}

QCoro::Task<remote::CodeServerInstance> FakeRemoteDevelopmentServices::stopLocal(
    std::optional<QString>, QString projectSlug)
{
    calls.append(QStringLiteral("stopCodeServer ") + projectSlug);
    co_await answer(QStringLiteral("stopCodeServer"));
    // The result for a slug that is not in the list, which stays unchanged. A match replaces it
    // with the listed instance, including its URL.
    remote::CodeServerInstance stopped = instance(projectSlug, false);
    for (remote::CodeServerInstance& each : instances) {
        if (each.projectSlug == projectSlug) {
            each.status = remote::CodeServerInstance::stopped;
            stopped = each;
        }
    }
    Q_EMIT changed();
    co_return stopped;
}

QCoro::Task<std::optional<FakeRemoteDevelopmentServices::Registration>>
FakeRemoteDevelopmentServices::loadRegistration()
{
    calls.append(QStringLiteral("loadRegistration"));
    co_await answer(QStringLiteral("loadRegistration"));
    co_return storedRegistration;
}

QCoro::Task<FakeRemoteDevelopmentServices::Registration> FakeRemoteDevelopmentServices::ensureRegistered(
    QString displayName, QString organization)
{
    calls.append(QStringLiteral("register %1 %2").arg(displayName, organization));
    co_await answer(QStringLiteral("register"));
    // From here on loadRegistration() finds the registration; after a failed answer it still
    // returns what was there before.
    storedRegistration = registration;
    co_return registration;
}

QCoro::Task<> FakeRemoteDevelopmentServices::markRemoteDevEnabled(
    bool enabled, std::optional<QString> organization, Registration)
{
    // Without an organization the line ends in a space, as in "mark true ", and an expected string
    // has to include it.
    calls.append(
        QStringLiteral("mark %1 %2")
            .arg(enabled ? QStringLiteral("true") : QStringLiteral("false"), organization.value_or(QString())));
    co_await answer(QStringLiteral("mark"));
    backendEnabled = enabled;
}

void FakeRemoteDevelopmentServices::setTunnel(TunnelState state)
{
    tunnel = state;
    Q_EMIT changed();
}

void FakeRemoteDevelopmentServices::setInstances(QList<remote::CodeServerInstance> list)
{
    instances = std::move(list);
    Q_EMIT changed();
}

remote::CodeServerInstance FakeRemoteDevelopmentServices::instance(
    const QString& slug, bool running, const QString& url)
{
    remote::CodeServerInstance made;
    made.projectId = slug;
    made.projectSlug = slug;
    // The same port for each instance, whatever port startLocal() was asked for.
    made.upstreamPort = 9001;
    made.status = running ? remote::CodeServerInstance::running : remote::CodeServerInstance::stopped;
    made.url = url;
    return made;
}

} // namespace corvane::testing

#include "moc_fake_remote_development_services.cpp"
