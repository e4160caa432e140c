#pragma once

#include "session/user_project.h"

#include "workspace/models/workspace_project.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corvane::workspace {

class WorkspaceBackend;

// Builds the projects of a snapshot from the user's projects and what lies in
// the workspace folder: the project folders, their repository folders, the
// health, the components from the backend, and the order.
class WorkspaceProjectBuilder final {
public:
    struct Placement {
        QString workspaceRoot;
        QString organizationSlug; // trimmed, not blank
        bool workspaceRuntimeMode = false;
    };

    explicit WorkspaceProjectBuilder(WorkspaceBackend& backend);
    Q_DISABLE_COPY_MOVE(WorkspaceProjectBuilder)

    // Every project built at the same time, then sorted. A project whose slug
    // cannot name a folder inside the workspace root is left out. Raises what
    // a project build raises, after all of them have ended.
    QCoro::Task<QList<WorkspaceProject>> buildAll(
        Placement placement, QList<session::UserProject> sources, QHash<QString, QDateTime> lastOpened);

    // The project folder: root/organization/project, or root/project in the
    // workspace runtime.
    static QString projectFolder(const Placement& placement, const QString& projectSlug);
    static QList<WorkspaceRepository> inspectRepositories(bool folderExists, const QString& projectFolder);
    static WorkspaceHealth healthOf(bool folderExists, const QList<WorkspaceRepository>& repositories);
    // Opened projects first, the latest first; then the newest created; then
    // by name ignoring case.
    static void sortProjects(QList<WorkspaceProject>& projects);

private:
    QCoro::Task<WorkspaceProject> build(
        Placement placement, session::UserProject source, std::optional<QDateTime> lastOpenedAt);
    QCoro::Task<QList<ProjectComponentDescriptor>> loadComponents(QString projectId);

    WorkspaceBackend& m_backend;
};

} // namespace corvane::workspace
