/*
 * Loads the workspace snapshot through the source, keeps it with its error and progress flags, and
 * runs the tool-check gate. ensureStarted leads through start either to initialLoad or to the
 * gate, and completeToolCheck leads from the gate back to initialLoad when there is no snapshot.
 * Each load notes the session's context before it awaits and compares it afterwards, because the
 * organization may change in between. State is set before notify, so listeners read finished
 * values.
 */
#include "workspace_snapshot_notifier.h"

#include "core/async.h"
#include "core/qb_logger.h"

#include <algorithm>

namespace corvane::ui {

namespace {

using ToolList = QList<workspace::DeveloperToolStatus>;

// Compares the JSON forms, so a difference that toJson leaves out does not count as a change.
bool sameToolStatus(const workspace::DeveloperToolStatus& a, const workspace::DeveloperToolStatus& b)
{
    return a.toJson().toJsonObject() == b.toJson().toJsonObject();
}

// The current tools with the statuses that changed from before to after put
// in (a tool the current list lacks is added at its end).
ToolList mergedToolChanges(ToolList current, const ToolList& before, const ToolList& after)
{
    // Tools are matched by executable. With before A1 B1, after A1 B2 and current A3 B1, A is
    // skipped as unchanged and keeps A3, while B becomes B2. A tool that is missing from after
    // stays in current.
    for (const workspace::DeveloperToolStatus& status : after) {
        const auto old = std::find_if(before.cbegin(), before.cend(),
            [&status](const workspace::DeveloperToolStatus& each) { return each.executable() == status.executable(); });
        if (old != before.cend() && sameToolStatus(*old, status))
            continue;
        const auto now = std::find_if(current.begin(), current.end(),
            [&status](const workspace::DeveloperToolStatus& each) { return each.executable() == status.executable(); });
        if (now != current.end())
            *now = status;
        else
            current.append(status);
    }
    return current;
}

} // namespace

std::shared_ptr<WorkspaceSnapshotNotifier> WorkspaceSnapshotNotifier::create(std::shared_ptr<SnapshotSource> source)
{
    // The constructor is private, which rules out std::make_shared. The object must be owned by a
    // shared_ptr, since start, initialLoad and restart call shared_from_this.
    return std::shared_ptr<WorkspaceSnapshotNotifier>(new WorkspaceSnapshotNotifier(std::move(source)));
}

WorkspaceSnapshotNotifier::WorkspaceSnapshotNotifier(std::shared_ptr<SnapshotSource> source)
    : m_source(std::move(source))
{
    Q_ASSERT(m_source);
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
    // Set before start() runs, so a call that comes back in while it is under way does not start a
    // second load.
    m_hasStarted = true;
    core::spawnDetached(start());
}

QCoro::Task<> WorkspaceSnapshotNotifier::start()
{
    // Holds the notifier alive across the co_await, even if the last outside owner lets go
    // meanwhile.
    const std::shared_ptr<WorkspaceSnapshotNotifier> self = shared_from_this();
    bool persisted = false;
    try {
        QCoro::Task<bool> stored = m_source->hasPersistedToolStatuses();
        persisted = co_await std::move(stored);
    } catch (...) {
        // Stored statuses that cannot be read count as none: the tool check
        // runs.
        core::QbLogger::error(
            QStringLiteral("[MainWindow] Reading the stored tool statuses failed"), std::current_exception());
    }
    // dispose() may have been called during the wait; then neither the load nor the gate begins.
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
    // Taken before the load starts, since the session may hold another context by the time the
    // result arrives.
    const SnapshotContext begun = currentContext();
    m_isInitialLoading = true;
    notify();
    try {
        QCoro::Task<Snapshot> load = m_source->loadForSession(std::nullopt);
        Snapshot result = co_await std::move(load);
        if (!m_isDisposed && mayStore(begun))
            store(std::move(result), begun);
    } catch (...) {
        if (mayStore(begun))
            m_loadError = std::current_exception();
    }
    // Cleared on every outcome, also when the result was dropped, so the loading state cannot
    // outlast the load.
    m_isInitialLoading = false;
    notify();
}

QCoro::Task<> WorkspaceSnapshotNotifier::restart(SnapshotReloadOptions options)
{
    const std::shared_ptr<WorkspaceSnapshotNotifier> self = shared_from_this();
    const SnapshotContext begun = currentContext();
    // Filled by one of the branches below, each of which sets its flags and notifies before it
    // asks the source for the load.
    std::optional<QCoro::Task<Snapshot>> load;
    // The tools a tools-only refresh starts from.
    std::optional<QList<workspace::DeveloperToolStatus>> toolsBefore;
    // Both special branches need a snapshot; without one the last branch does a full load. With a
    // snapshot, quiet plus reuseTools leaves m_isRefreshing false, while reuseTools alone sets it
    // and still keeps the tools.
    if (options.refreshToolsOnly && m_snapshot) {
        if (options.quiet)
            m_isQuietRefresh = true;
        m_isRefreshing = true;
        notify();
        // A copy, because m_snapshot may be replaced during the wait. It is the base for finding
        // which statuses the refresh changed, and its presence marks a tools-only refresh further
        // down.
        toolsBefore = m_snapshot->tools();
        load.emplace(m_source->refreshTools(*m_snapshot));
    } else if (options.quiet && options.reuseTools && m_snapshot) {
        // Silent: only the quiet flag, the pane shows nothing.
        m_isQuietRefresh = true;
        notify();
        load.emplace(m_source->loadForSession(*m_snapshot));
    } else {
        if (options.quiet)
            m_isQuietRefresh = true;
        m_isRefreshing = true;
        notify();
        if (options.reuseTools && m_snapshot)
            load.emplace(m_source->loadForSession(*m_snapshot));
        else
            load.emplace(m_source->loadForSession(std::nullopt));
    }
    // After a context change a project or full reload drops its result and its error alike. A
    // tools-only refresh keeps both: its changes are merged into the snapshot of the moment and
    // its error is recorded.
    try {
        Snapshot result = co_await std::move(*load);
        if (mayStore(begun)) {
            store(std::move(result), begun);
        } else if (toolsBefore && m_snapshot) {
            // Tools belong to the machine: after a switch they still go into
            // the snapshot of the organization selected now.
            m_snapshot = Snapshot(m_snapshot->workspaceRoot(),
                mergedToolChanges(m_snapshot->tools(), *toolsBefore, result.tools()), m_snapshot->projects());
            m_loadError = nullptr;
        }
    } catch (...) {
        // The previous snapshot stays.
        if (toolsBefore || mayStore(begun))
            m_loadError = std::current_exception();
    }
    m_isRefreshing = false;
    m_isQuietRefresh = false;
    notify();
}

SnapshotContext WorkspaceSnapshotNotifier::currentContext() const
{
    return m_source->context();
}

bool WorkspaceSnapshotNotifier::mayStore(const SnapshotContext& builtFor) const
{
    // The id lists are compared in order, so the same projects in another order count as a
    // different context.
    return builtFor == currentContext();
}

void WorkspaceSnapshotNotifier::store(Snapshot snapshot, SnapshotContext context)
{
    // Snapshot and context are replaced together, so the context describes the projects held.
    // Callers notify themselves once their other state is set.
    m_snapshot = std::move(snapshot);
    m_snapshotContext = std::move(context);
    m_loadError = nullptr;
}

void WorkspaceSnapshotNotifier::applySnapshot(Snapshot snapshot)
{
    applySnapshot(std::move(snapshot), currentContext());
}

bool WorkspaceSnapshotNotifier::applySnapshot(Snapshot snapshot, const SnapshotContext& builtFor)
{
    if (!mayStore(builtFor))
        return false;
    // store() clears m_loadError, so the earlier error is saved here and put back afterwards.
    const std::exception_ptr error = m_loadError;
    store(std::move(snapshot), builtFor);
    // A snapshot handed in says nothing about the last load.
    m_loadError = error;
    handToWorkspaceAgent();
    notify();
    return true;
}

void WorkspaceSnapshotNotifier::applyToolChanges(
    const QList<workspace::DeveloperToolStatus>& before, const QList<workspace::DeveloperToolStatus>& after)
{
    if (!m_snapshot)
        return;
    // Root and projects are carried over, so m_snapshotContext still fits and is left alone.
    m_snapshot = Snapshot(
        m_snapshot->workspaceRoot(), mergedToolChanges(m_snapshot->tools(), before, after), m_snapshot->projects());
    handToWorkspaceAgent();
    notify();
}

// Needs a snapshot, because it dereferences m_snapshot; both callers have stored or checked one
// before.
void WorkspaceSnapshotNotifier::handToWorkspaceAgent()
{
    try {
        m_source->handToWorkspaceAgent(*m_snapshot);
    } catch (...) {
        // The agent's refusal changes nothing here.
    }
}

void WorkspaceSnapshotNotifier::requestToolCheck()
{
    raiseToolCheck();
}

void WorkspaceSnapshotNotifier::raiseToolCheck()
{
    // A repeated request while the gate is up emits nothing.
    if (m_toolCheckRequired)
        return;
    m_toolCheckRequired = true;
    notify();
    Q_EMIT toolCheckRequiredChanged();
}

void WorkspaceSnapshotNotifier::completeToolCheck(QList<workspace::DeveloperToolStatus> tools)
{
    m_toolCheckRequired = false;
    Q_EMIT toolCheckRequiredChanged();
    // Without a snapshot there is no root or project list to join the tools to, so a load starts
    // and the given statuses are not used here.
    if (!m_snapshot) {
        notify();
        core::spawnDetached(initialLoad());
        return;
    }
    m_snapshot = Snapshot(m_snapshot->workspaceRoot(), std::move(tools), m_snapshot->projects());
    notify();
}

void WorkspaceSnapshotNotifier::dispose()
{
    // The flag turns later notify() calls into no-ops and makes initialLoad drop its result; the
    // disconnect removes every receiver of changed.
    m_isDisposed = true;
    disconnect(this, &WorkspaceSnapshotNotifier::changed, nullptr, nullptr);
}

} // namespace corvane::ui

#include "moc_workspace_snapshot_notifier.cpp"
