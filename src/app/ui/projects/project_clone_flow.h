#pragma once

#include "workspace/models/workspace_project.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>

namespace corvane::workspace {
class ProjectOperations;
}

namespace corvane::ui {

class MainWindowContext;
class MainWindowNavigation;
class MainWindowWebPages;

// Brings a project's repositories onto this computer from the main window:
// the membership, missing-tools and cloud-folder checks, the Git token, then
// the clone session in the install tool dialog and, after a success, a full
// reload of the snapshot. One run per press; a second press for a project
// whose clone flow still runs in this window does nothing. It lives as long
// as the window; after every wait it goes on only while it does.
class ProjectCloneFlow final : public QObject {
    Q_OBJECT
public:
    // view: the window's screen, for its dialogs and message table.
    ProjectCloneFlow(MainWindowContext& window, MainWindowNavigation& navigation, MainWindowWebPages& webPages,
        QWidget* view, workspace::ProjectOperations& operations, QObject* parent = nullptr);

    // True only when the clone succeeded and the snapshot was reloaded.
    QCoro::Task<bool> cloneProject(workspace::WorkspaceProject project);
    // True when the user may clone the project; else the membership dialog.
    QCoro::Task<bool> ensureAssignedBeforeClone(workspace::WorkspaceProject project);
    // The project must be cloned before it can be opened: it needs a clone,
    // or its folder does not exist (checked at once).
    static bool projectNeedsClone(const workspace::WorkspaceProject& project);

    bool isRunning(const QString& projectId) const { return m_running.contains(projectId); }

private:
    QCoro::Task<bool> runChecksAndClone(workspace::WorkspaceProject project);

    MainWindowContext& m_window;
    MainWindowNavigation& m_navigation;
    MainWindowWebPages& m_webPages;
    QPointer<QWidget> m_view;
    workspace::ProjectOperations& m_operations;
    QSet<QString> m_running;
};

} // namespace corvane::ui
