/*
 * Takes over the root, tools and projects by move and looks tools up by a linear search in list
 * order.
 */
#include "developer_workspace_snapshot.h"

#include <utility>

namespace corvane::workspace {

DeveloperWorkspaceSnapshot::DeveloperWorkspaceSnapshot(
    QString workspaceRoot, QList<DeveloperToolStatus> tools, QList<WorkspaceProject> projects)
    : m_workspaceRoot(std::move(workspaceRoot))
    , m_tools(std::move(tools))
    , m_projects(std::move(projects))
{
}

// Returns a copy, so the result stays valid after the snapshot is replaced.
std::optional<DeveloperToolStatus> DeveloperWorkspaceSnapshot::toolByExecutable(const QString& executable) const
{
    for (const DeveloperToolStatus& tool : m_tools) {
        if (tool.executable() == executable)
            return tool;
    }
    return std::nullopt;
}

} // namespace corvane::workspace
