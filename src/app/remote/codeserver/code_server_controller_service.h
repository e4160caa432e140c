#pragma once

#include "code_server_instance.h"
#include "code_server_paths.h"
#include "code_server_processes.h"
#include "code_servers.h"

#include "workspace/models/workspace_repository.h"
#include "workspace/process/process_context.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace corvane::platform {
class MemoryPreferenceStore;
}

namespace corvane::remote {

class RemoteDevelopmentConfigService;

struct CodeServerControllerOptions {
    CodeServerProcessLimits limits;
    // Ports are given out from here upwards.
    int firstPort = 9001;
};

// Runs one code-server per project on this computer: prepares the project's
// folders and settings, starts code-server detached on a loopback port,
// waits until it answers, and keeps a table of the instances that it writes
// to a state file on every change and reads back at start-up. The processes
// outlive the app: after a restart an instance whose code-server is provably
// the one started for it (its process with the recorded start time, its
// arguments naming the project's port and folder, in the recorded group)
// and answers on its port is running again; any other reads as stopped, and
// nothing is signalled for it. A process is never looked for by its port.
// Each code-server runs in a process group of its own, with what it starts
// (its extension host) unless that leaves the group (setsid); a stop ends
// that group.
//
// code-server runs without a password of its own. It listens on the loopback
// address in every network-access mode: the overview page and the gateway
// reach it only through the workspace agent's proxy.
class CodeServerControllerService final : public QObject, public CodeServers {
    Q_OBJECT
public:
    // The remote-development configuration gives code-server's public URL
    // and trusted origin, read at each use (none: a configuration of its own
    // with the defaults); it outlives the controller. The context gives the
    // home folder, the fixed paths and the children's environment.
    explicit CodeServerControllerService(workspace::ProcessContext context = workspace::ProcessContext(),
        const RemoteDevelopmentConfigService* config = nullptr, CodeServerControllerOptions options = {},
        QObject* parent = nullptr);
    ~CodeServerControllerService() override;
    Q_DISABLE_COPY_MOVE(CodeServerControllerService)

    // Reads the state file into the table: an instance the file lists as
    // running whose code-server still serves, provably the one recorded
    // (CodeServerProcesses::stillServes), is taken over as running, with its
    // process, group and start time; every other instance reads as stopped.
    QCoro::Task<> restorePersistedState();

    // Registers a start under way (see CodeServerStart) while a copy of
    // it is held.
    std::shared_ptr<CodeServerStart> beginStart(QString projectSlug, std::optional<QString> projectId) override;
    // Stops the project's earlier instance (and every other start of the
    // slug still under way, and any other instance of the slug), starts
    // code-server and waits until it answers. The port: the one asked for,
    // else the instance's earlier one while it is free, else the first free
    // one that no other instance and no other start under way holds
    // (CodeServerProcesses::portIsFree). The start begun for it goes on
    // here; none: one begins now. Raises core::InvalidArgumentError for a
    // blank slug, core::StateError when code-server is missing, the port
    // asked for is taken, it does not answer in time or a stop ends the
    // start (what it started is then ended), and the errors of writing the
    // state file and creating the folders.
    QCoro::Task<CodeServerInstance> startLocal(QString projectId, QString projectPath, QString projectSlug,
        QList<workspace::WorkspaceRepository> repositories, QString workspaceRoot,
        std::optional<int> upstreamPort = std::nullopt, std::shared_ptr<CodeServerStart> start = nullptr) override;
    // Stores the stopped copy and ends the code-server with its group
    // (CodeServerProcesses::end: SIGTERM, then SIGKILL after the stop
    // grace); answers once they are gone. Only a code-server this run
    // started or took over is ended: a stopped instance ends nothing. A
    // project the table does not know is answered with a stopped record on
    // the first port and not stored. Every start of the slug (or under the
    // project's key) under way fails, whatever step it is at, and the
    // code-server it started is ended.
    QCoro::Task<CodeServerInstance> stopLocal(std::optional<QString> projectId, QString projectSlug) override;
    // Stops every instance and every start under way.
    QCoro::Task<> stopAllLocal();

    // All instances, running and stopped, in the order their projects were
    // first recorded. An instance whose code-server has ended reads as
    // stopped (and is stored so right after).
    QList<CodeServerInstance> listInstances() const override;
    // Looks code-server up as a start does (CodeServerProcesses::
    // resolveExecutable); a stop of the start given ends the look-up.
    QCoro::Task<bool> isCodeServerInstalled(std::shared_ptr<CodeServerStart> start = nullptr) const override;
    QCoro::Task<QString> sharedExtensionsDirectoryPath() const;
    QMetaObject::Connection onInstancesChanged(QObject* receiver, std::function<void()> callback) override;

Q_SIGNALS:
    void changed();

private:
    const RemoteDevelopmentConfigService& config() const;
    CodeServerPaths paths() const;
    QString instanceKeyForSlug(const QString& slug) const;
    // The starts under way now.
    QList<std::shared_ptr<CodeServerStart>> startsUnderWay() const;
    // Marks the starts of the slug, or under the key, stopped; all but one.
    void stopStarts(const QString& slug, const QString& key, const CodeServerStart* except);
    // The ports that a start of the instance with the key may not take.
    QSet<int> reservedPorts(const QString& key) const;
    // The first free port from the first port on that is not reserved.
    // Raises core::StateError when there is none.
    int allocateLocalPort(const QString& key) const;
    CodeServerProcess processOf(const QString& key) const;
    void put(const QString& key, const CodeServerInstance& instance);
    void persistState() const;
    static CodeServerProcess recordedProcess(const CodeServerInstance& instance);
    // Stores each running instance whose code-server has ended as stopped.
    void storeEndedInstances();
    QCoro::Task<> endFailedStart(QString key, CodeServerProcess process);
    // Stores the instance with the key as stopped and ends its code-server
    // (see stopLocal); an instance the table does not know is answered with
    // a stopped record with the id and the slug.
    QCoro::Task<CodeServerInstance> endInstance(QString key, QString id, QString slug);

    workspace::ProcessContext m_context;
    const RemoteDevelopmentConfigService* m_config;
    CodeServerProcesses m_processes;
    int m_firstPort;
    // Stands in for the configuration when none is given.
    std::unique_ptr<platform::MemoryPreferenceStore> m_fallbackPreferences;
    std::unique_ptr<RemoteDevelopmentConfigService> m_fallbackConfig;

    QList<QString> m_order;
    QHash<QString, CodeServerInstance> m_instances;
    // The code-server processes this run of the app started.
    QHash<QString, CodeServerProcess> m_started;
    // The starts under way, each while a copy of it is held.
    QList<std::weak_ptr<CodeServerStart>> m_starts;
};

} // namespace corvane::remote
