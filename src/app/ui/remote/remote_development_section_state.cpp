/*
 * Holds what the section remembers between builds and runs the operations its buttons start.
 * Service notifications become contentChanged(), while a switching operation, a changed network
 * access and a successful start or stop go through requestSectionBuild(); the view answers that by
 * calling buildSection(), which settles m_active anew. Coroutines that go on working after a
 * co_await keep their own shared_ptr to the services and test a QPointer before they touch a
 * member again. Operations on one project exclude each other through m_projectOperations.
 */
#include "remote_development_section_state.h"

#include "remote_development_switch.h"
#include "remote_project_needs_clone.h"

#include "core/app_exception.h"
#include "core/async.h"
#include "core/qb_logger.h"
#include "remote/agent/local_remote_development.h"
#include "remote/codeserver/code_servers.h"
#include "remote/config/network_access_setting.h"
#include "remote/tunnel/tunnel_status.h"
#include "ui/main_window_roles/main_window_notices.h"
#include "workspace/requirements/project_tool_requirements.h"

#include <algorithm>

namespace corvane::ui {

namespace {

const QString kStartFailedPrefix = QStringLiteral("Code-Server konnte nicht gestartet werden: ");

} // namespace

RemoteDevelopmentSectionState::RemoteDevelopmentSectionState(
    std::shared_ptr<RemoteDevelopmentServices> services, RemoteDevelopmentSectionCallbacks callbacks, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_callbacks(std::move(callbacks))
{
    // The listener of the code-servers, the network access and the tunnel.
    const auto changed = [this] { Q_EMIT contentChanged(); };
    m_services->codeServers.onInstancesChanged(this, changed);
    m_services->networkAccess.onChanged(this, changed);
    m_services->tunnel.onConnectionChanged(this, changed);
    core::spawnDetached(loadContext());
}

RemoteDevelopmentSectionState::~RemoteDevelopmentSectionState() = default;

QCoro::Task<> RemoteDevelopmentSectionState::loadContext()
{
    // The state can be destroyed during the wait: the shared_ptr keeps the host alive, and the
    // QPointer tells whether the members may still be used.
    QPointer<RemoteDevelopmentSectionState> self(this);
    const std::shared_ptr<RemoteDevelopmentServices> services = m_services;
    // If loading throws, this default context is stored all the same and the content is built
    // again with it.
    core::WorkspaceContext context;
    try {
        context = co_await services->host->loadWorkspaceContext();
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[RemoteDevelopment] The runtime context could not be loaded"), std::current_exception());
    }
    if (!self)
        co_return;
    m_context = context;
    Q_EMIT contentChanged();
}

void RemoteDevelopmentSectionState::buildSection(const Snapshot& snapshot)
{
    m_snapshot = snapshot;
    // Without projects m_active keeps its former value; the view then shows the empty state and
    // does not ask for it.
    if (snapshot.projects().isEmpty())
        return;
    const bool running = m_services->agent.isServerRunning();
    // While switching on, the panel stays even if the server already runs: running, busy and
    // pending all true give false, until finishOperation() clears the flags. While switching off,
    // pending is false, so the card stays for as long as the server runs.
    m_active = running && !(m_busy && m_pendingEnabled);
    if (running)
        m_services->agent.updateLocalSnapshot(snapshot);
}

RemoteDevelopmentSectionState::Content RemoteDevelopmentSectionState::readContent() const
{
    Content content;
    content.instances = m_services->codeServers.listInstances();
    content.anyInstanceRunning = std::any_of(content.instances.begin(), content.instances.end(),
        [](const remote::CodeServerInstance& instance) { return instance.isRunning(); });
    content.networkAccessEditable = !m_active && !content.anyInstanceRunning;
    content.isWorkspaceMode = isWorkspaceMode();
    content.networkAccess = m_services->networkAccess.networkAccess();
    const TunnelState tunnel = m_services->tunnel.connectionState();
    content.canOpenOverview = content.networkAccess != Access::cloud || tunnel == TunnelState::connected;
    if (content.networkAccess == Access::cloud)
        content.tunnelState = tunnel;
    if (m_active)
        content.serverLabel = readServerLabel();
    return content;
}

QString RemoteDevelopmentSectionState::readServerLabel() const
{
    // The label comes from an overview URL that the backend supplies; one
    // that does not parse must not keep the card from showing.
    try {
        return m_services->networkAccess.serverDomainLabel();
    } catch (...) {
        core::QbLogger::info(QStringLiteral("[RemoteDevelopment] The server label cannot be read: %1")
                                 .arg(core::describeException(std::current_exception())));
    }
    // The second choice is the overview URL itself, without a language; if that throws too, the
    // label is empty and the card still shows.
    try {
        return m_services->networkAccess.overviewUrl(std::nullopt).trimmed();
    } catch (...) {
        return {};
    }
}

QCoro::Task<> RemoteDevelopmentSectionState::setRemoteDevelopmentEnabled(bool enabled)
{
    co_await RemoteDevelopmentSwitch::run(this, enabled);
}

QCoro::Task<> RemoteDevelopmentSectionState::setNetworkAccess(Access access)
{
    // Asked of the services again rather than taken from networkAccessEditable, because the panel
    // that was clicked shows the values of its last build.
    const std::shared_ptr<RemoteDevelopmentServices> services = m_services;
    const QList<remote::CodeServerInstance> instances = services->codeServers.listInstances();
    const bool anyRunning = std::any_of(instances.begin(), instances.end(),
        [](const remote::CodeServerInstance& instance) { return instance.isRunning(); });
    if (services->agent.isServerRunning() || anyRunning || access == services->networkAccess.networkAccess())
        co_return;
    QPointer<RemoteDevelopmentSectionState> self(this);
    const Snapshot snapshot = m_snapshot;
    // Set before the agent restarts, so that the restart comes after the change. If either step
    // throws, no build is requested.
    co_await services->networkAccess.setNetworkAccess(access);
    co_await services->agent.restartForNetworkAccessChange(snapshot);
    if (self)
        requestSectionBuild();
}

QCoro::Task<> RemoteDevelopmentSectionState::startProjectCodeServer(workspace::WorkspaceProject project)
{
    const QString slug = project.slug();
    // One start or stop of a project at a time: a second start would leave
    // the first code-server running without the controller knowing it.
    if (isProjectBusy(slug))
        co_return;
    QPointer<RemoteDevelopmentSectionState> self(this);
    const std::shared_ptr<RemoteDevelopmentServices> services = m_services;
    // A callback may be a lambda that is itself a coroutine, whose captures live in the function
    // object. This copy lasts until the dialog is done, even if the state goes away.
    const RemoteDevelopmentSectionCallbacks callbacks = m_callbacks;
    const Snapshot snapshot = m_snapshot;
    // Marked before the first co_await, so that a second click already finds the project busy and
    // returns above.
    beginProjectOperation(slug);

    // An exception is held until the busy mark is cleared below and only then rethrown; otherwise
    // a failure would leave the project busy.
    std::exception_ptr failure;
    bool started = false;
    try {
        QList<workspace::DeveloperToolStatus> missing
            = workspace::ProjectToolRequirements::missingRemoteDevelopmentToolsForProject(snapshot, project);
        // The direct check outranks the snapshot. With code-server and git missing there and a
        // true answer, git stays and the dialog shows; with code-server alone the list becomes
        // empty and the start goes on. A false answer adds nothing.
        const bool installed = co_await services->codeServers.isCodeServerInstalled();
        if (installed)
            missing.removeIf([](const workspace::DeveloperToolStatus& tool) {
                return tool.executable() == QLatin1String("code-server");
            });
        if (!missing.isEmpty()) {
            if (self && callbacks.onShowMissingTools) {
                QCoro::Task<> shown = callbacks.onShowMissingTools(project, missing);
                co_await std::move(shown);
            }
        } else if (!remoteProjectNeedsClone(project)) {
            // A failed start has its own catch because it becomes a notice here, while other
            // failures are rethrown to the caller.
            std::exception_ptr startFailure;
            try {
                co_await services->codeServers.startLocal(
                    project.id(), project.localPath(), slug, project.repositories(), snapshot.workspaceRoot());
                started = true;
            } catch (...) {
                startFailure = std::current_exception();
            }
            if (started)
                services->agent.updateLocalSnapshot(snapshot);
            else if (self)
                showMainWindowNotice(kStartFailedPrefix + core::describeException(startFailure));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        endProjectOperation(slug);
        if (started)
            requestSectionBuild();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> RemoteDevelopmentSectionState::stopProjectCodeServer(workspace::WorkspaceProject project)
{
    const QString slug = project.slug();
    // Starting and stopping share the busy mark, so a stop during a start is dropped, not queued.
    if (isProjectBusy(slug))
        co_return;
    QPointer<RemoteDevelopmentSectionState> self(this);
    const std::shared_ptr<RemoteDevelopmentServices> services = m_services;
    beginProjectOperation(slug);
    std::exception_ptr failure;
    try {
        co_await services->codeServers.stopLocal(project.id(), slug);
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) {
        endProjectOperation(slug);
        if (!failure)
            requestSectionBuild();
    }
    // A failed stop is not shown; it goes to the log of detached work.
    if (failure)
        std::rethrow_exception(failure);
}

void RemoteDevelopmentSectionState::openProject(
    const workspace::WorkspaceProject& project, const std::optional<remote::CodeServerInstance>& instance)
{
    // A missing instance and a blank URL both come out as an empty string, and nothing is opened.
    const QString url = instance ? instance->url.trimmed() : QString();
    if (url.isEmpty() || !m_callbacks.onOpenUrl)
        return;
    core::spawnDetached(m_callbacks.onOpenUrl(QUrl(url), project.name()));
}

// Members are used only before the last co_await; work added after it would need a QPointer guard
// like that of the other operations.
QCoro::Task<> RemoteDevelopmentSectionState::openOverview(QString languageCode, QString label)
{
    QString url;
    try {
        url = m_services->networkAccess.overviewUrl(languageCode);
    } catch (...) {
        showMainWindowNotice(core::describeException(std::current_exception()));
        co_return;
    }
    if (!m_callbacks.onOpenOverview)
        co_return;
    QCoro::Task<> opened = m_callbacks.onOpenOverview(QUrl(url), std::move(label));
    co_await std::move(opened);
}

void RemoteDevelopmentSectionState::createProject()
{
    if (m_callbacks.onCreateProject)
        m_callbacks.onCreateProject();
}

void RemoteDevelopmentSectionState::cloneProject(workspace::WorkspaceProject project)
{
    if (m_callbacks.onCloneProject)
        core::spawnDetached(m_callbacks.onCloneProject(std::move(project)));
}

void RemoteDevelopmentSectionState::beginOperation(bool enabled)
{
    // Both flags are set before the signal, since the view answers it by calling buildSection(),
    // which reads them.
    m_busy = true;
    m_pendingEnabled = enabled;
    requestSectionBuild();
}

void RemoteDevelopmentSectionState::finishOperation()
{
    // With the flags cleared, the build requested here follows the agent alone: the card if its
    // server runs, the panel if not.
    m_busy = false;
    m_pendingEnabled = false;
    requestSectionBuild();
}

void RemoteDevelopmentSectionState::requestSectionBuild()
{
    Q_EMIT sectionChanged();
}

void RemoteDevelopmentSectionState::beginProjectOperation(const QString& slug)
{
    m_projectOperations.insert(slug);
    Q_EMIT contentChanged();
}

void RemoteDevelopmentSectionState::endProjectOperation(const QString& slug)
{
    m_projectOperations.remove(slug);
    Q_EMIT contentChanged();
}

} // namespace corvane::ui

#include "moc_remote_development_section_state.cpp"
