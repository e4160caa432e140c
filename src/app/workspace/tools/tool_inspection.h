#pragma once

#include "tool_check_entry.h"

#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/git_identity.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

class GitToolInspector;
class InstallPrerequisites;
class ToolCatalogue;
class ToolStatusCache;

// Inspects the catalogue's tools and keeps the cache and the snapshot's tool
// list up to date: all at once, one tool, the tools an install touched, or
// Git alone. Every list it returns is gated and has been persisted.
class ToolInspection final {
public:
    // All must outlive this object.
    ToolInspection(const ToolCatalogue& catalogue, const InstallPrerequisites& prerequisites, ToolStatusCache& cache,
        const GitToolInspector& git);

    // Every inspector at once, in catalogue order; a row whose inspector
    // raised gets its fallback status (logged), so one broken probe does not
    // cost the whole list.
    QCoro::Task<QList<DeveloperToolStatus>> inspectTools(std::optional<GitIdentity> expectedGitIdentity) const;

    QCoro::Task<DeveloperWorkspaceSnapshot> refreshToolStatuses(
        DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity) const;
    // The snapshot itself, nothing persisted, for an id outside the catalogue.
    // An inspector's error goes to the caller.
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshSingleToolStatus(
        DeveloperWorkspaceSnapshot snapshot, QString executable, std::optional<GitIdentity> expectedGitIdentity) const;
    // The tools of relatedExecutablesForInstall, one after another.
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshRelatedToolStatuses(
        DeveloperWorkspaceSnapshot snapshot, QString executable, std::optional<GitIdentity> expectedGitIdentity) const;
    QCoro::Task<DeveloperWorkspaceSnapshot> refreshGitToolStatus(
        DeveloperWorkspaceSnapshot snapshot, std::optional<GitIdentity> expectedGitIdentity) const;
    // The snapshot with every status of that id replaced (or the status
    // appended), gated and persisted.
    QCoro::Task<DeveloperWorkspaceSnapshot> snapshotWithPatchedTool(
        DeveloperWorkspaceSnapshot snapshot, DeveloperToolStatus tool) const;

    // The gate applied to the list, then persisted.
    QCoro::Task<QList<DeveloperToolStatus>> gateAndPersist(QList<DeveloperToolStatus> tools) const;

    // The entry's status, or its fallback status when the inspector raised.
    static QCoro::Task<DeveloperToolStatus> inspectOrFallback(ToolCheckEntry entry);

private:
    const ToolCatalogue& m_catalogue;
    const InstallPrerequisites& m_prerequisites;
    ToolStatusCache& m_cache;
    const GitToolInspector& m_git;
};

} // namespace corvane::workspace
