#pragma once

#include "workspace/models/developer_workspace_snapshot.h"
#include "workspace/models/workspace_project.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace corvane::ui {

class MainWindowOperations;
class MainWindowServices;

// What the main window does with one project: open it in a launcher (cloned
// first when it is not on disk, after the tool checks), with the default
// launcher, show its details dialog, open its folder in Terminal or the
// file manager, copy its path, and create a project in the web. It lives as
// long as the window; after every wait it goes on only while it does.
class ProjectActions final : public QObject {
    Q_OBJECT
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;

    // view: the window's screen, for its dialogs and message table.
    ProjectActions(MainWindowOperations& window, QWidget* view, std::shared_ptr<MainWindowServices> services,
        QObject* parent = nullptr);

    QCoro::Task<> openProjectTool(QString toolName, QString launchId, workspace::WorkspaceProject project);
    QCoro::Task<> openProjectWithDefaultTool(Snapshot snapshot, workspace::WorkspaceProject project);
    // Opens the dialog and returns without waiting for it.
    QCoro::Task<> openLocalProjectOverviewDetails(workspace::WorkspaceProject project, Snapshot snapshot);
    QCoro::Task<> openInTerminal(QString path);
    QCoro::Task<> openInFileManager(QString path);
    void copy(const QString& text, const QString& label);
    QCoro::Task<> openCreateProjectInCorvane();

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

    MainWindowOperations& m_window;
    QPointer<QWidget> m_view;
    std::shared_ptr<MainWindowServices> m_services;
};

} // namespace corvane::ui
