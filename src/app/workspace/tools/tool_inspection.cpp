/*
 * Runs inspections from the catalogue and merges their results into tool lists. Except for a
 * refresh of an unknown id, the refreshes end in gateAndPersist, which applies the prerequisites
 * to the complete list and then stores it. They take a snapshot and return a new one with its root
 * and projects carried over, so the caller must keep the result. Among them, only the full refresh
 * turns a failure into a fallback row; the others let it pass to the caller before anything is
 * stored.
 */
#include "tool_inspection.h"

#include "git_tool_inspector.h"
#include "install_prerequisites.h"
#include "related_executables.h"
#include "tool_catalogue.h"
#include "tool_status_cache.h"

#include "core/qb_logger.h"

#include <QHash>

#include <vector>

namespace corvane::workspace {

namespace {

// Every status of that id replaced, order kept; appended when there is none.
void patch(QList<DeveloperToolStatus>& tools, const DeveloperToolStatus& tool)
{
    bool replaced = false;
    for (DeveloperToolStatus& existing : tools) {
        if (existing.executable() == tool.executable()) {
            existing = tool;
            replaced = true;
        }
    }
    if (!replaced)
        tools.append(tool);
}

} // namespace

ToolInspection::ToolInspection(const ToolCatalogue& catalogue, const InstallPrerequisites& prerequisites,
    ToolStatusCache& cache, const GitToolInspector& git)
    : m_catalogue(catalogue)
    , m_prerequisites(prerequisites)
    , m_cache(cache)
    , m_git(git)
{
}

// The entry is taken by value so that its closure lives in the coroutine frame until the
// inspection ends, whatever happens to the caller's list.
QCoro::Task<DeveloperToolStatus> ToolInspection::inspectOrFallback(ToolCheckEntry entry)
{
    try {
        co_return co_await entry.inspect();
    } catch (...) {
        core::QbLogger::error(
            QStringLiteral("[ToolInspection] Inspecting %1 failed").arg(entry.executable()), std::current_exception());
    }
    co_return entry.fallbackStatus();
}

QCoro::Task<QList<DeveloperToolStatus>> ToolInspection::gateAndPersist(QList<DeveloperToolStatus> tools) const
{
    QList<DeveloperToolStatus> gated = co_await m_prerequisites.apply(std::move(tools));
    // The gated list is stored, not the raw one, so the cache is given the same list as the
    // caller.
    m_cache.persist(gated);
    co_return gated;
}

QCoro::Task<QList<DeveloperToolStatus>> ToolInspection::inspectTools(
    std::optional<GitIdentity> expectedGitIdentity) const
{
    const QList<ToolCheckEntry> entries = m_catalogue.entries(expectedGitIdentity);
    std::vector<QCoro::Task<DeveloperToolStatus>> inspections;
    inspections.reserve(static_cast<std::size_t>(entries.size()));
    // Starts every inspection before the first is awaited; QCoro tasks begin at once, so slow
    // probes can overlap instead of adding up.
    for (const ToolCheckEntry& entry : entries)
        inspections.push_back(inspectOrFallback(entry));
    QList<DeveloperToolStatus> tools;
    // Awaited in the order they were started, so the list keeps the catalogue's order whichever
    // finishes first.
    for (QCoro::Task<DeveloperToolStatus>& inspection : inspections)
        tools.append(co_await inspection);
    co_return co_await gateAndPersist(std::move(tools));
}

QCoro::Task<DeveloperWorkspaceSnapshot> ToolInspection::refreshToolStatuses(
    DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity) const
{
    QList<DeveloperToolStatus> tools = co_await inspectTools(std::move(expectedGitIdentity));
    co_return DeveloperWorkspaceSnapshot(snapshot.workspaceRoot(), std::move(tools), snapshot.projects());
}

QCoro::Task<DeveloperWorkspaceSnapshot> ToolInspection::snapshotWithPatchedTool(
    DeveloperWorkspaceSnapshot snapshot, DeveloperToolStatus tool) const
{
    QList<DeveloperToolStatus> tools = snapshot.tools();
    patch(tools, tool);
    QList<DeveloperToolStatus> gated = co_await gateAndPersist(std::move(tools));
    co_return DeveloperWorkspaceSnapshot(snapshot.workspaceRoot(), std::move(gated), snapshot.projects());
}

QCoro::Task<DeveloperWorkspaceSnapshot> ToolInspection::refreshSingleToolStatus(
    DeveloperWorkspaceSnapshot snapshot, QString executable, std::optional<GitIdentity> expectedGitIdentity) const
{
    const QList<ToolCheckEntry> entries = m_catalogue.entries(expectedGitIdentity);
    for (const ToolCheckEntry& entry : entries) {
        if (entry.executable() != executable)
            continue;
        // inspectOrFallback is not used here: a failed probe would then overwrite the known status
        // with the not-found one.
        DeveloperToolStatus tool = co_await entry.inspect();
        co_return co_await snapshotWithPatchedTool(std::move(snapshot), std::move(tool));
    }
    co_return snapshot;
}

QCoro::Task<DeveloperWorkspaceSnapshot> ToolInspection::refreshGitToolStatus(
    DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity) const
{
    DeveloperToolStatus tool = co_await m_git.inspect(std::move(expectedGitIdentity));
    co_return co_await snapshotWithPatchedTool(std::move(snapshot), std::move(tool));
}

QCoro::Task<DeveloperWorkspaceSnapshot> ToolInspection::refreshRelatedToolStatuses(
    DeveloperWorkspaceSnapshot snapshot, QString executable, std::optional<GitIdentity> expectedGitIdentity) const
{
    QStringList snapshotIds;
    for (const DeveloperToolStatus& tool : snapshot.tools())
        snapshotIds.append(tool.executable());
    const QStringList ids = relatedExecutablesForInstall(executable, snapshotIds);

    const QList<ToolCheckEntry> entries = m_catalogue.entries(expectedGitIdentity);
    QHash<QString, qsizetype> byId;
    // Backwards, because insert replaces: with one id at rows 3 and 8, row 8 goes in first and row
    // 3 wins, the same first match as in refreshSingleToolStatus.
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        byId.insert(entries.at(i).executable(), i);

    QList<DeveloperToolStatus> tools = snapshot.tools();
    for (const QString& id : ids) {
        const auto found = byId.constFind(id);
        // An id unknown to the catalogue leaves its old row as it was.
        if (found == byId.constEnd())
            continue;
        // An error here also drops the rows patched so far, as tools is a local copy.
        const DeveloperToolStatus tool = co_await entries.at(*found).inspect();
        patch(tools, tool);
    }
    // Once, after all patches, so that the gate sees the new state of the inspected tools
    // together.
    QList<DeveloperToolStatus> gated = co_await gateAndPersist(std::move(tools));
    co_return DeveloperWorkspaceSnapshot(snapshot.workspaceRoot(), std::move(gated), snapshot.projects());
}

} // namespace corvane::workspace
