#pragma once

#include "developer_tool_status.h"
#include "workspace_project.h"

#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

// The state of the local workspace at one moment: root, tools in catalogue
// order and projects. Its owners replace it whole after every load or refresh.
class DeveloperWorkspaceSnapshot final {
public:
    DeveloperWorkspaceSnapshot() = default;
    DeveloperWorkspaceSnapshot(
        QString workspaceRoot, QList<DeveloperToolStatus> tools, QList<WorkspaceProject> projects);

    const QString& workspaceRoot() const { return m_workspaceRoot; }
    const QList<DeveloperToolStatus>& tools() const { return m_tools; }
    const QList<WorkspaceProject>& projects() const { return m_projects; }

    // The first tool whose id equals the given one (exact, case-sensitive).
    std::optional<DeveloperToolStatus> toolByExecutable(const QString& executable) const;

private:
    QString m_workspaceRoot;
    QList<DeveloperToolStatus> m_tools;
    QList<WorkspaceProject> m_projects;
};

} // namespace corvane::workspace
