#include "code_server_controller_service.h"

#include "code_server_instance_store.h"
#include "code_server_settings_files.h"

#include "core/app_exception.h"
#include "core/invalid_argument_error.h"
#include "core/qb_logger.h"
#include "core/text_file.h"
#include "remote/config/remote_development_config_service.h"

#include "platform/plugins/memory_preference_store.h"

#include <QPointer>
#include <QSet>

#include <utility>
#include <vector>

namespace corvane::remote {

CodeServerControllerService::CodeServerControllerService(workspace::ProcessContext context,
    const RemoteDevelopmentConfigService* config, CodeServerControllerOptions options, QObject* parent)
    : QObject(parent)
    , m_context(std::move(context))
    , m_config(config)
    , m_processes(m_context, options.limits)
    , m_firstPort(options.firstPort)
    , m_fallbackPreferences(std::make_unique<platform::MemoryPreferenceStore>())
    , m_fallbackConfig(std::make_unique<RemoteDevelopmentConfigService>(*m_fallbackPreferences))
{
}

CodeServerControllerService::~CodeServerControllerService() = default;

QCoro::Task<> CodeServerControllerService::restorePersistedState()
{
    const CodeServerInstanceStore store(paths().stateFile());
    const CodeServerInstanceStore::UrlOf urlOf
        = [this](int port, const QString& slug) { return config().codeServerUrl(port, slug); };
    const std::optional<CodeServerInstanceStore::Restored> restored = store.restore(urlOf, m_firstPort);
    if (!restored)
        co_return;
    for (const CodeServerInstance& instance : restored->instances)
        put(CodeServerInstanceStore::keyOf(instance.projectId, instance.projectSlug), instance);
    // code-server outlives the app. One that is provably the code-server an
    // earlier run started, and still serves, is taken over as running; any
    // other record reads as stopped, and nothing of it is ever signalled.
    const QPointer<CodeServerControllerService> self(this);
    for (auto running = restored->running.cbegin(); running != restored->running.cend(); ++running) {
        const bool serves = co_await m_processes.stillServes(
            recordedProcess(*running), running->upstreamPort, running->workspacePath.value_or(QString()));
        if (!self)
            co_return;
        if (serves)
            put(running.key(), *running);
    }
    Q_EMIT changed();
}

std::shared_ptr<CodeServerStart> CodeServerControllerService::beginStart(
    QString projectSlug, std::optional<QString> projectId)
{
    m_starts.removeIf([](const std::weak_ptr<CodeServerStart>& start) { return start.expired(); });
    auto start = std::make_shared<CodeServerStart>(projectSlug.trimmed(), projectId.value_or(QString()).trimmed());
    m_starts.append(start);
    return start;
}

QCoro::Task<CodeServerInstance> CodeServerControllerService::startLocal(QString projectId, QString projectPath,
    QString projectSlug, QList<workspace::WorkspaceRepository> repositories, QString workspaceRoot,
    std::optional<int> upstreamPort, std::shared_ptr<CodeServerStart> start)
{
    // Check the slug and the port asked for, make the instance's key.
    const QString slug = projectSlug.trimmed();
    if (slug.isEmpty())
        throw core::InvalidArgumentError(QStringLiteral("projectSlug"), QStringLiteral("must not be empty"));
    if (upstreamPort && (*upstreamPort < 1 || *upstreamPort > 65535))
        throw core::InvalidArgumentError(QStringLiteral("upstreamPort"), QStringLiteral("must be a TCP port"));
    const QString key = CodeServerInstanceStore::keyOf(projectId, slug);
    if (!start)
        start = beginStart(slug, key);
    start->failIfStopped();
    start->setKey(key);

    // Resolve the folder it opens and write the files code-server reads.
    const QString workspaceFolder
        = CodeServerPaths::resolveWorkspacePath(projectPath, slug, repositories, workspaceRoot);
    const CodeServerPaths files = paths();
    CodeServerSettingsFiles::ensureAutoDetectColorScheme(CodeServerSettingsFiles::codeServerSettingsPaths(
        m_context.environmentValue(QStringLiteral("XDG_DATA_HOME")), files.home()));
    const QString storageName = CodeServerPaths::safeProjectStorageName(key, slug);
    const QString userData = files.userDataDirectory(storageName);
    core::createFolder(userData);
    core::createFolder(files.sharedExtensionsDirectory());
    CodeServerSettingsFiles::resetWorkspaceSessionState(userData);
    CodeServerSettingsFiles::writeProjectUserSettings(userData);
    CodeServerSettingsFiles::writeCoderStartupQuery(userData, workspaceFolder);
    CodeServerSettingsFiles::writeWorkspaceFile(files.workspaceFile(storageName),
        CodeServerSettingsFiles::workspaceDisplayName(workspaceFolder, slug), workspaceFolder);

    // A stop of the project or of all ends the start, and so does a later
    // start of the slug; it ends every earlier one still under way.
    stopStarts(slug, key, start.get());
    const QPointer<CodeServerControllerService> self(this);
    // What the start awaits outlives the controller.
    const CodeServerProcesses processes = m_processes;
    const auto stopped = [&self, &start] { return !self || start->isStopped(); };
    const auto stoppedError = [] { return core::StateError(CodeServerStart::stoppedMessage()); };

    // End the earlier instance, and any stored for the slug under another
    // key (as a start without the project's id did): one code-server per
    // slug, which "/project/<slug>/" reaches.
    const bool earlierRan = m_started.contains(key) || m_instances.value(key).isRunning();
    co_await endInstance(key, key, slug);
    if (stopped())
        throw stoppedError();
    QStringList others;
    for (const QString& other : std::as_const(m_order)) {
        if (other != key && m_instances.value(other).projectSlug == slug)
            others.append(other);
    }
    for (const QString& other : std::as_const(others)) {
        co_await endInstance(other, other, slug);
        if (stopped())
            throw stoppedError();
    }

    // code-server must be installed. A stop ends the look-up under way.
    const auto lookup = std::make_shared<workspace::CancellableChild>();
    start->setStopAction([lookup] { lookup->cancel(); });
    const std::optional<QString> executable = co_await processes.resolveExecutable(lookup);
    start->setStopAction(nullptr);
    if (stopped())
        throw stoppedError();
    if (!executable)
        throw core::StateError(
            QStringLiteral("Code-Server ist nicht installiert. Bitte in der Corvane App unter Devtools installieren."));

    // Pick the port and hold it for this start: the one asked for, which
    // must come free; else the instance's earlier one while it is free (or
    // comes free once the instance's own code-server has ended); else the
    // next free one.
    int port = upstreamPort.value_or(m_instances.contains(key) ? m_instances.value(key).upstreamPort : 0);
    if (port != 0 && !upstreamPort && reservedPorts(key).contains(port))
        port = 0;
    if (port != 0) {
        start->setPort(port);
        const bool free = (upstreamPort || earlierRan) ? co_await processes.waitUntilPortIsFree(port)
                                                       : CodeServerProcesses::portIsFree(port);
        if (stopped())
            throw stoppedError();
        if (!free && upstreamPort)
            throw core::StateError(
                QStringLiteral("Code-Server kann nicht starten: Port %1 ist bereits belegt.").arg(port));
        if (!free)
            port = 0;
    }
    if (port == 0)
        port = allocateLocalPort(key);
    start->setPort(port);

    // Start code-server on that port.
    QStringList arguments { QStringLiteral("--bind-addr"), QStringLiteral("127.0.0.1:") + QString::number(port),
        QStringLiteral("--auth"), QStringLiteral("none"), QStringLiteral("--disable-telemetry"),
        QStringLiteral("--disable-workspace-trust") };
    arguments << CodeServerSettingsFiles::trustedOriginArguments(config().overviewUrl());
    arguments << QStringLiteral("--extensions-dir") << files.sharedExtensionsDirectory()
              << QStringLiteral("--user-data-dir") << userData << workspaceFolder;
    const CodeServerProcess process = processes.startDetached(*executable, arguments);
    m_started.insert(key, process);

    // Wait until it answers, or end it again. A stop meanwhile has taken it
    // from the started processes and ends it; the start then fails.
    std::exception_ptr failure;
    try {
        co_await processes.waitForReady(port, process);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_await processes.end(process);
        throw stoppedError();
    }
    if (failure || start->isStopped()) {
        co_await endFailedStart(key, process);
        if (start->isStopped() || !self)
            throw stoppedError();
        std::rethrow_exception(failure);
    }

    // Record and store the running instance.
    CodeServerInstance instance;
    instance.projectId = key;
    instance.projectSlug = slug;
    instance.upstreamPort = port;
    instance.status = CodeServerInstance::running;
    instance.url = config().codeServerUrl(port, slug);
    instance.workspacePath = workspaceFolder;
    instance.processId = process.processId;
    instance.processGroupId = process.groupId;
    instance.processStartTime = process.startTime;
    put(key, instance);
    persistState();
    Q_EMIT changed();
    co_return instance;
}

QCoro::Task<CodeServerInstance> CodeServerControllerService::stopLocal(
    std::optional<QString> projectId, QString projectSlug)
{
    const QString slug = projectSlug.trimmed();
    const QString id = projectId.value_or(QString()).trimmed();
    const QString key = id.isEmpty() ? instanceKeyForSlug(slug) : id;
    // Every start of the slug under way fails, whatever key it runs under;
    // what it started is ended here, under its own key too (the project's
    // id while an earlier record lies under the slug), so that it answers
    // at once rather than at the readiness limit.
    stopStarts(slug, key, nullptr);
    std::vector<QCoro::Task<>> otherEnds;
    for (const std::shared_ptr<CodeServerStart>& start : startsUnderWay()) {
        if (start->slug() == slug && start->key() != key && m_started.contains(start->key()))
            otherEnds.push_back(m_processes.end(m_started.take(start->key())));
    }
    std::optional<CodeServerInstance> stopped;
    std::exception_ptr failure;
    try {
        stopped = co_await endInstance(key, id.isEmpty() ? slug : id, slug);
    } catch (...) {
        failure = std::current_exception();
    }
    for (QCoro::Task<>& end : otherEnds)
        co_await std::move(end);
    if (failure)
        std::rethrow_exception(failure);
    co_return *stopped;
}

QCoro::Task<CodeServerInstance> CodeServerControllerService::endInstance(QString key, QString id, QString slug)
{
    // Only a process of ours is ended: the one started in this run (also
    // while its start is under way), else the running instance's, which an
    // earlier run may have started and this one took over. A stopped
    // instance ends nothing.
    std::optional<CodeServerProcess> ours;
    if (m_started.contains(key))
        ours = m_started.take(key);

    if (!m_instances.contains(key)) {
        if (ours)
            co_await m_processes.end(*ours);
        // Nothing stored to stop. The agent passes slugs from URLs: an
        // unknown one adds no entry, so the table and its file cannot grow
        // from outside.
        CodeServerInstance unknown;
        unknown.projectId = id;
        unknown.projectSlug = slug;
        unknown.upstreamPort = m_firstPort;
        unknown.status = CodeServerInstance::stopped;
        unknown.url = config().codeServerUrl(m_firstPort, slug);
        co_return unknown;
    }

    const CodeServerInstance instance = m_instances.value(key);
    if (!ours && instance.isRunning() && instance.processId)
        ours = recordedProcess(instance);

    const CodeServerInstance stopped = instance.stoppedCopy();
    put(key, stopped);
    persistState();
    Q_EMIT changed();

    if (ours)
        co_await m_processes.end(*ours);
    co_return stopped;
}

QCoro::Task<> CodeServerControllerService::stopAllLocal()
{
    // The starts under way too, at whatever step: a new project is listed
    // only once it runs.
    QList<QPair<QString, QString>> projects;
    QSet<QString> keys;
    for (const std::shared_ptr<CodeServerStart>& start : startsUnderWay()) {
        start->stop();
        if (!start->key().isEmpty() && !keys.contains(start->key())) {
            keys.insert(start->key());
            projects.append({ start->key(), start->slug() });
        }
    }
    for (const CodeServerInstance& instance : listInstances()) {
        if (!keys.contains(instance.projectId))
            projects.append({ instance.projectId, instance.projectSlug });
    }
    for (const auto& [key, slug] : std::as_const(projects))
        co_await stopLocal(key, slug);
}

QList<CodeServerInstance> CodeServerControllerService::listInstances() const
{
    // A running instance whose code-server has ended (its process no longer
    // has the recorded start time) reads as stopped at once: whatever has
    // its port now is not shown or proxied. The table takes the change on
    // the next turn of the event loop.
    QList<CodeServerInstance> instances;
    instances.reserve(m_order.size());
    bool ended = false;
    for (const QString& key : m_order) {
        const CodeServerInstance& instance = m_instances[key];
        const bool gone = instance.isRunning() && !CodeServerProcesses::isRunning(processOf(key));
        instances.append(gone ? instance.stoppedCopy() : instance);
        ended = ended || gone;
    }
    if (ended) {
        // The listing is a view of this (non-const) controller.
        auto* self = const_cast<CodeServerControllerService*>(this);
        QMetaObject::invokeMethod(self, [self] { self->storeEndedInstances(); }, Qt::QueuedConnection);
    }
    return instances;
}

void CodeServerControllerService::storeEndedInstances()
{
    bool ended = false;
    for (const QString& key : std::as_const(m_order)) {
        const CodeServerInstance instance = m_instances.value(key);
        if (!instance.isRunning() || CodeServerProcesses::isRunning(processOf(key)))
            continue;
        core::QbLogger::info(QStringLiteral("[CodeServer] code-server of %1 has ended").arg(instance.projectSlug));
        put(key, instance.stoppedCopy());
        m_started.remove(key);
        ended = true;
    }
    if (!ended)
        return;
    try {
        persistState();
    } catch (...) {
        core::QbLogger::error(QStringLiteral("[CodeServer] state file not written"), std::current_exception());
    }
    Q_EMIT changed();
}

QCoro::Task<bool> CodeServerControllerService::isCodeServerInstalled(std::shared_ptr<CodeServerStart> start) const
{
    // What the check awaits outlives the controller. A stop of the start
    // ends the look-up under way, and no other place is looked at then:
    // the stop's answer does not wait for each look-up's time limit.
    const CodeServerProcesses processes = m_processes;
    const auto lookup = std::make_shared<workspace::CancellableChild>();
    if (start)
        start->setStopAction([lookup] { lookup->cancel(); });
    const std::optional<QString> executable = co_await processes.resolveExecutable(lookup);
    if (start)
        start->setStopAction(nullptr);
    co_return executable.has_value();
}

QCoro::Task<QString> CodeServerControllerService::sharedExtensionsDirectoryPath() const
{
    co_return paths().sharedExtensionsDirectory();
}

const RemoteDevelopmentConfigService& CodeServerControllerService::config() const
{
    return m_config ? *m_config : *m_fallbackConfig;
}

CodeServerPaths CodeServerControllerService::paths() const
{
    return CodeServerPaths(CodeServerPaths::homeDirectory(m_context));
}

QString CodeServerControllerService::instanceKeyForSlug(const QString& slug) const
{
    for (const QString& key : m_order) {
        if (m_instances.value(key).projectSlug == slug)
            return key;
    }
    // A new project is listed only once it runs.
    for (const std::shared_ptr<CodeServerStart>& start : startsUnderWay()) {
        if (start->slug() == slug && !start->key().isEmpty())
            return start->key();
    }
    return slug;
}

QList<std::shared_ptr<CodeServerStart>> CodeServerControllerService::startsUnderWay() const
{
    QList<std::shared_ptr<CodeServerStart>> starts;
    for (const std::weak_ptr<CodeServerStart>& held : m_starts) {
        if (std::shared_ptr<CodeServerStart> start = held.lock())
            starts.append(std::move(start));
    }
    return starts;
}

void CodeServerControllerService::stopStarts(const QString& slug, const QString& key, const CodeServerStart* except)
{
    for (const std::shared_ptr<CodeServerStart>& start : startsUnderWay()) {
        if (start.get() != except && (start->slug() == slug || (!key.isEmpty() && start->key() == key)))
            start->stop();
    }
}

QSet<int> CodeServerControllerService::reservedPorts(const QString& key) const
{
    // Every other instance keeps its port, and a start under way holds its
    // own until it ends.
    QSet<int> reserved;
    for (auto instance = m_instances.cbegin(); instance != m_instances.cend(); ++instance) {
        if (instance.key() != key)
            reserved.insert(instance->upstreamPort);
    }
    for (const std::shared_ptr<CodeServerStart>& start : startsUnderWay()) {
        if (start->key() != key && start->port() != 0)
            reserved.insert(start->port());
    }
    return reserved;
}

int CodeServerControllerService::allocateLocalPort(const QString& key) const
{
    const QSet<int> reserved = reservedPorts(key);
    for (int port = m_firstPort; port <= 65535; ++port) {
        // A port another program listens on is passed over.
        if (!reserved.contains(port) && CodeServerProcesses::portIsFree(port))
            return port;
    }
    throw core::StateError(QStringLiteral("Code-Server kann nicht starten: Es ist kein Port mehr frei."));
}

void CodeServerControllerService::put(const QString& key, const CodeServerInstance& instance)
{
    if (!m_instances.contains(key))
        m_order.append(key);
    m_instances.insert(key, instance);
}

void CodeServerControllerService::persistState() const
{
    CodeServerInstanceStore(paths().stateFile()).save(listInstances());
}

CodeServerProcess CodeServerControllerService::recordedProcess(const CodeServerInstance& instance)
{
    return CodeServerProcess { instance.processId.value_or(0), instance.processGroupId, instance.processStartTime };
}

CodeServerProcess CodeServerControllerService::processOf(const QString& key) const
{
    // The started process has a hold on it, which still tells where /proc
    // cannot be read.
    const auto started = m_started.constFind(key);
    return started != m_started.cend() ? *started : recordedProcess(m_instances.value(key));
}

QCoro::Task<> CodeServerControllerService::endFailedStart(QString key, CodeServerProcess process)
{
    // The entry already reads stopped (the stop before the start); the
    // process must not keep running behind it.
    if (m_started.value(key).processId == process.processId)
        m_started.remove(key);
    co_await m_processes.end(process);
}

QMetaObject::Connection CodeServerControllerService::onInstancesChanged(
    QObject* receiver, std::function<void()> callback)
{
    return connect(this, &CodeServerControllerService::changed, receiver, std::move(callback));
}

} // namespace corvane::remote

#include "moc_code_server_controller_service.cpp"
