#pragma once

#include "workspace/models/developer_tool_status.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/project_component_descriptor.h"
#include "workspace/models/workspace_project.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace corvane::workspace {

// Which developer tools a project needs on this computer, from the
// components the backend lists for it. Tool ids come in insertion order
// without duplicates. No state.
class ProjectToolRequirements final {
public:
    ProjectToolRequirements() = delete;

    static QStringList executablesForProject(const WorkspaceProject& project, bool includeRecommended = true);
    // "code-server", "corvane-extension", then the project's tools without
    // the recommended ones.
    static QStringList remoteDevelopmentExecutablesForProject(const WorkspaceProject& project);
    // The snapshot's status of each needed tool that it lists, by name.
    static QList<DeveloperToolStatus> toolsForProject(
        const DeveloperWorkspaceSnapshot& snapshot, const WorkspaceProject& project);
    // Those neither installed nor marked as having an update, order kept.
    static QList<DeveloperToolStatus> missingToolsForProject(
        const DeveloperWorkspaceSnapshot& snapshot, const WorkspaceProject& project);
    // The missing remote-development tools, by name; code-server and the
    // editor extension count as missing with their built-in status when the
    // snapshot does not list them.
    static QList<DeveloperToolStatus> missingRemoteDevelopmentToolsForProject(
        const DeveloperWorkspaceSnapshot& snapshot, const WorkspaceProject& project);

    // The component's tech stack: its own, else by its component type, else
    // "flutter".
    static QString resolveTechStack(const ProjectComponentDescriptor& component);
    // The tools of a tech stack (the component type decides for stacks the
    // table does not know).
    static QStringList unixStackExecutables(const QString& techStack, const QString& componentType);

    static DeveloperToolStatus builtInCodeServerStatus();
    static DeveloperToolStatus builtInExtensionStatus();
};

} // namespace corvane::workspace
