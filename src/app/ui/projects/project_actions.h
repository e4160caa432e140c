#pragma once

#include "ui/main_window_roles/main_window_projects.h"
#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/workspace_project.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

namespace corvane::workspace {
class ProjectOperations;
}

namespace corvane::ui {

class MainWindowContext;
class MainWindowNavigation;
class MainWindowWebPages;
class ProjectCloneFlow;

// What the main window does with one project: open it in a launcher (cloned
// first when it is not on disk, after the tool checks), with the default
// launcher, show its details dialog, clone it (its clone flow), open its
// folder in Terminal or the file manager, copy its path, and create a
// project in the web. It lives as long as the window; after every wait it
// goes on only while it does.
class ProjectActions final : public QObject, public MainWindowProjects {
    Q_OBJECT
public:
    // view: the window's screen, for its dialogs and message table.
    ProjectActions(MainWindowContext& window, MainWindowNavigation& navigation, MainWindowWebPages& webPages,
        QWidget* view, workspace::ProjectOperations& operations, QObject* parent = nullptr);

    workspace::ProjectLaunchToolOption defaultProjectToolOption() override;
    QCoro::Task<> openProjectTool(QString toolName, QString launchId, workspace::WorkspaceProject project) override;
    QCoro::Task<> openProjectWithDefaultTool(
        workspace::ProjectLaunchToolOption defaultTool, workspace::WorkspaceProject project) override;
    // Opens the dialog and returns without waiting for it.
    QCoro::Task<> openLocalProjectOverviewDetails(workspace::WorkspaceProject project) override;
    QCoro::Task<bool> cloneProject(workspace::WorkspaceProject project) override;
    QCoro::Task<> openInTerminal(QString path) override;
    QCoro::Task<> openInFileManager(QString path) override;
    void copy(QString text, QString label) override;
    QCoro::Task<> openCreateProjectInCorvane() override;

    ProjectCloneFlow& cloneFlow() const { return *m_cloneFlow; }

    // The snapshot's project with the same id, else the given one.
    static workspace::WorkspaceProject latestProjectFromSnapshot(
        const Snapshot& snapshot, const workspace::WorkspaceProject& project);
    // The launcher's tool is missing: no status, or neither installed nor
    // with an update.
    static bool launcherToolMissing(const Snapshot& snapshot, const QString& launchId);

private:
    // Terminal or the file manager, with the failure notice.
    QCoro::Task<> openLocalPath(QString path, bool inTerminal);
    void showNotice(const QString& text) const;

    MainWindowContext& m_window;
    MainWindowNavigation& m_navigation;
    MainWindowWebPages& m_webPages;
    QPointer<QWidget> m_view;
    workspace::ProjectOperations& m_operations;
    ProjectCloneFlow* m_cloneFlow;
};

} // namespace corvane::ui
