#pragma once

#include "snapshot_context.h"
#include "snapshot_reload_options.h"

#include "snapshot_source.h"

#include "workspace/models/developer_workspace_snapshot.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <memory>
#include <optional>

namespace corvane::ui {

// The main window's current workspace snapshot with its load state, and the
// first-run tool-check gate. It knows nothing of the session or the
// services: it loads through its snapshot source and decides when to call
// it. changed() follows every change until dispose(); from then on nobody
// hears of it.
//
// Every writer applies its change to the snapshot current when it ends:
// loads store their result only while the session still holds the context
// they began for (mayStore; an organization switch patches the snapshot
// itself), and tool refreshes put just the statuses they changed into the
// snapshot of the moment, whatever its projects.
//
// It is shared: a load that is still running when the window goes keeps it
// alive and still stores its result (the initial load drops it).
class WorkspaceSnapshotNotifier final : public QObject, public std::enable_shared_from_this<WorkspaceSnapshotNotifier> {
    Q_OBJECT
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;

    // The source lives as long as the notifier.
    static std::shared_ptr<WorkspaceSnapshotNotifier> create(std::shared_ptr<SnapshotSource> source);
    ~WorkspaceSnapshotNotifier() override;
    Q_DISABLE_COPY_MOVE(WorkspaceSnapshotNotifier)

    // Starts the notifier the first time: the initial load when tool
    // statuses are stored, else the tool-check gate. Returns at once.
    void ensureStarted();
    // Reloads the snapshot: a tools-only refresh, a silent project reload
    // (quiet and reuseTools over a snapshot) or a (full or project) reload.
    QCoro::Task<> restart(SnapshotReloadOptions options);
    // Takes a snapshot a caller built for the context now, and hands it on
    // to the workspace agent through the source (whose errors are ignored).
    void applySnapshot(Snapshot snapshot);
    // The same for a snapshot built for the given context; false, and
    // nothing changes, when the session holds another one by now.
    bool applySnapshot(Snapshot snapshot, const SnapshotContext& builtFor);
    // A tool refresh that started from the tools before and ended with the
    // tools after: the statuses it changed replace those of the snapshot now
    // (root and projects stay), which is handed to the workspace agent.
    // Nothing without a snapshot.
    void applyToolChanges(
        const QList<workspace::DeveloperToolStatus>& before, const QList<workspace::DeveloperToolStatus>& after);
    // Raises the tool-check gate (nothing when it is up).
    void requestToolCheck();
    // Lowers the gate with the statuses the tool check found: they replace
    // the snapshot's tools, or the initial load starts when there is none.
    void completeToolCheck(QList<workspace::DeveloperToolStatus> tools);
    // Silences the notifier for good.
    void dispose();

    const std::optional<Snapshot>& snapshot() const { return m_snapshot; }
    // What the snapshot was built for (none without one).
    const std::optional<SnapshotContext>& snapshotContext() const { return m_snapshotContext; }
    SnapshotContext currentContext() const;
    // A load, or a snapshot handed in, that began for this context may be
    // stored and handed on: the session still holds it. The first load
    // also drops its result once the notifier is disposed.
    bool mayStore(const SnapshotContext& builtFor) const;
    const std::exception_ptr& loadError() const { return m_loadError; }
    bool isQuietRefresh() const { return m_isQuietRefresh; }
    bool isInitialLoading() const { return m_isInitialLoading; }
    bool isRefreshing() const { return m_isRefreshing; }
    bool hasStarted() const { return m_hasStarted; }
    bool toolCheckRequired() const { return m_toolCheckRequired; }
    bool isDisposed() const { return m_isDisposed; }

Q_SIGNALS:
    void changed();
    // toolCheckRequired() changed.
    void toolCheckRequiredChanged();

private:
    explicit WorkspaceSnapshotNotifier(std::shared_ptr<SnapshotSource> source);

    QCoro::Task<> start();
    QCoro::Task<> initialLoad();
    void raiseToolCheck();
    void store(Snapshot snapshot, SnapshotContext context);
    void handToWorkspaceAgent();
    void notify();

    std::shared_ptr<SnapshotSource> m_source;
    std::optional<Snapshot> m_snapshot;
    std::optional<SnapshotContext> m_snapshotContext;
    std::exception_ptr m_loadError;
    bool m_isQuietRefresh = false;
    bool m_isInitialLoading = false;
    bool m_isRefreshing = false;
    bool m_hasStarted = false;
    bool m_toolCheckRequired = false;
    bool m_isDisposed = false;
};

} // namespace corvane::ui
