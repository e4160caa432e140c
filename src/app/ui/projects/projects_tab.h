#pragma once

#include "project_overview_grid.h"

#include "workspace/models/developer_workspace_snapshot.h"

#include <QPointer>
#include <QWidget>

namespace corvane::ui {

class MainWindowContext;
class MainWindowProjects;
struct MainWindowRoles;

// The projects section's content: the no-organization panel, the
// create-project state, or the grid of the snapshot's projects grouped by
// when they were last opened. Built anew with its pane; it keeps nothing
// between builds.
class ProjectsTab final : public QWidget {
    Q_OBJECT
public:
    using Snapshot = workspace::DeveloperWorkspaceSnapshot;

    enum class Shown { nothing, noOrganization, noProjects, grid };

    ProjectsTab(MainWindowContext& window, MainWindowProjects& projects, Snapshot snapshot, QWidget* parent = nullptr);

    Shown shown() const { return m_shown; }
    // Null unless the grid shows.
    ProjectOverviewGrid* grid() const { return m_grid; }
    // The box of the create-project state; null unless it shows.
    QWidget* noProjectsBox() const { return m_noProjectsBox; }

    // The create-project box's height: the window's height less 220, within
    // 280..560.
    static int noProjectsHeight(int windowHeight);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    QWidget* buildGrid();
    void followWindowHeight();

    MainWindowContext& m_window;
    MainWindowProjects& m_projects;
    Snapshot m_snapshot;
    QWidget* m_content = nullptr;
    QPointer<ProjectOverviewGrid> m_grid;
    QPointer<QWidget> m_noProjectsBox;
    QPointer<QWidget> m_watchedWindow;
    Shown m_shown = Shown::nothing;
};

// The projects tab of the main window's slots.
QWidget* buildProjectsTab(const MainWindowRoles& window, const workspace::DeveloperWorkspaceSnapshot& snapshot);

} // namespace corvane::ui
