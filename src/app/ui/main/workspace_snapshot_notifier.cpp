/*
 * Holds the workspace snapshot the main window shows, with its loading flags and last error, and
 * signals each change of them. Starting leads either to a first load, when stored tool statuses
 * exist, or to a required tool check, whose completion then triggers that load. Loads run as
 * coroutines that keep the object alive and compare a generation number after the wait, so a
 * discarded load cannot overwrite newer state. The actual work comes in as callbacks.
 */
#include "workspace_snapshot_notifier.h"

#include "core/async.h"
#include "core/qb_logger.h"

namespace corvane::ui {

// The object must be owned by a shared pointer from the start, as the coroutines call
// shared_from_this().
std::shared_ptr<WorkspaceSnapshotNotifier> WorkspaceSnapshotNotifier::create(Behaviours behaviours)
{
    return std::shared_ptr<WorkspaceSnapshotNotifier>(new WorkspaceSnapshotNotifier(std::move(behaviours)));
}

WorkspaceSnapshotNotifier::WorkspaceSnapshotNotifier(Behaviours behaviours)
    : m_behaviours(std::move(behaviours))
{
}

WorkspaceSnapshotNotifier::~WorkspaceSnapshotNotifier() = default;

void WorkspaceSnapshotNotifier::notify()
{
    if (!m_isDisposed)
        Q_EMIT changed();
}

void WorkspaceSnapshotNotifier::ensureStarted()
{
    if (m_hasStarted)
        return;
    // Set before the coroutine is spawned, so a second call during the first wait does not start
    // another one.
    m_hasStarted = true;
    core::spawnDetached(start());
}

QCoro::Task<> WorkspaceSnapshotNotifier::start()
{
    // The local copy keeps the object alive across the suspension, even if its last outside owner
    // lets go meanwhile.
    const std::shared_ptr<WorkspaceSnapshotNotifier> self = shared_from_this();
    bool persisted = false;
    try {
        persisted = co_await m_behaviours.hasPersistedToolStatuses();
    } catch (...) {
        // Stored statuses that cannot be read count as none: the tool check
        // runs.
        core::QbLogger::error(
            QStringLiteral("[MainWindow] Reading the stored tool statuses failed"), std::current_exception());
    }
    // The window may have been disposed during the wait; then neither a load nor a tool check
    // begins.
    if (m_isDisposed)
        co_return;
    if (persisted)
        co_await initialLoad();
    else
        raiseToolCheck();
}

QCoro::Task<> WorkspaceSnapshotNotifier::initialLoad()
{
    const std::shared_ptr<WorkspaceSnapshotNotifier> self = shared_from_this();
    // Taken before the wait: if this is 3 and discardRunningLoads() makes the member 4, the result
    // and any error of this load are dropped.
    const quint64 generation = m_loadGeneration;
    m_isInitialLoading = true;
    notify();
    try {
        QCoro::Task<Snapshot> load = m_behaviours.loadFresh();
        Snapshot result = co_await std::move(load);
        if (!m_isDisposed && generation == m_loadGeneration) {
            m_snapshot = std::move(result);
            m_loadError = nullptr;
        }
    } catch (...) {
        if (generation == m_loadGeneration)
            m_loadError = std::current_exception();
    }
    m_isInitialLoading = false;
    notify();
}

// Reloads in one of three ways. Refreshing only the tools comes first and needs a snapshot; a
// quiet reload that reuses tools sets no refreshing flag; everything else shows as refreshing.
// While there is no snapshot, every combination of options ends in loadFresh().
QCoro::Task<> WorkspaceSnapshotNotifier::restart(SnapshotReloadOptions options)
{
    const std::shared_ptr<WorkspaceSnapshotNotifier> self = shared_from_this();
    const quint64 generation = m_loadGeneration;
    std::optional<QCoro::Task<Snapshot>> load;
    if (options.refreshToolsOnly && m_snapshot) {
        if (options.quiet)
            m_isQuietRefresh = true;
        m_isRefreshing = true;
        notify();
        load.emplace(m_behaviours.refreshTools(*m_snapshot));
    } else if (options.quiet && options.reuseTools && m_snapshot) {
        // Silent: only the quiet flag, the pane shows nothing.
        m_isQuietRefresh = true;
        notify();
        load.emplace(m_behaviours.loadReusingTools(*m_snapshot));
    } else {
        if (options.quiet)
            m_isQuietRefresh = true;
        m_isRefreshing = true;
        notify();
        if (options.reuseTools && m_snapshot)
            load.emplace(m_behaviours.loadReusingTools(*m_snapshot));
        else
            load.emplace(m_behaviours.loadFresh());
    }
    try {
        Snapshot result = co_await std::move(*load);
        if (generation == m_loadGeneration) {
            m_snapshot = std::move(result);
            m_loadError = nullptr;
        }
    } catch (...) {
        // The previous snapshot stays.
        if (generation == m_loadGeneration)
            m_loadError = std::current_exception();
    }
    m_isRefreshing = false;
    m_isQuietRefresh = false;
    notify();
}

void WorkspaceSnapshotNotifier::applySnapshot(Snapshot snapshot)
{
    // Stored before the agent is told, so the window has the new snapshot even when the hand-over
    // throws.
    m_snapshot = std::move(snapshot);
    try {
        if (m_behaviours.handToWorkspaceAgent)
            m_behaviours.handToWorkspaceAgent(*m_snapshot);
    } catch (...) {
        // The agent's refusal changes nothing here.
    }
    notify();
}

void WorkspaceSnapshotNotifier::requestToolCheck()
{
    raiseToolCheck();
}

void WorkspaceSnapshotNotifier::raiseToolCheck()
{
    if (m_toolCheckRequired)
        return;
    // The flag is set before the listeners and the callback run, so they read the new state;
    // repeated requests while it is set do nothing.
    m_toolCheckRequired = true;
    notify();
    if (m_behaviours.onToolCheckRequiredChanged)
        m_behaviours.onToolCheckRequiredChanged();
}

void WorkspaceSnapshotNotifier::completeToolCheck(QList<workspace::DeveloperToolStatus> tools)
{
    m_toolCheckRequired = false;
    if (m_behaviours.onToolCheckRequiredChanged)
        m_behaviours.onToolCheckRequiredChanged();
    // Nothing to merge the tools into yet: they are not used, and the first load fetches a whole
    // snapshot.
    if (!m_snapshot) {
        notify();
        core::spawnDetached(initialLoad());
        return;
    }
    // Only the tools are replaced; workspace root and projects carry over from the present
    // snapshot.
    m_snapshot = Snapshot(m_snapshot->workspaceRoot(), std::move(tools), m_snapshot->projects());
    notify();
}

void WorkspaceSnapshotNotifier::discardRunningLoads()
{
    // Does not cancel anything: running loads go to their end, but their results no longer match
    // the generation.
    ++m_loadGeneration;
}

void WorkspaceSnapshotNotifier::dispose()
{
    m_isDisposed = true;
    // The two null arguments cut every receiver of this signal. Coroutines still running can
    // finish, and notify() stays silent.
    disconnect(this, &WorkspaceSnapshotNotifier::changed, nullptr, nullptr);
}

} // namespace corvane::ui
