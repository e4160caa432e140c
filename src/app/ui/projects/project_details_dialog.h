#pragma once

#include "launcher_definitions.h"

#include "ui/kit/modal_dialog.h"
#include "workspace/models/workspace_project.h"

#include <functional>
#include <optional>

class QScrollArea;

namespace corvane::ui {

class IconButton;

// What the project details dialog shows, gathered when it opens; it does not
// follow later snapshots.
struct ProjectDetailsContent {
    workspace::WorkspaceProject project;
    std::optional<QString> iconUrl;
    QList<ProjectToolState> launchers;
};

// What its buttons do, each after the dialog has closed. An empty
// openInCorvane leaves its button out; empty openRepository and openGitlab
// leave their buttons dimmed.
struct ProjectDetailsActions {
    std::function<void()> clone;
    std::function<void()> openInFileManager;
    std::function<void()> openInTerminal;
    std::function<void()> copyPath;
    std::function<void()> openInCorvane;
    std::function<void(const ProjectToolState&)> openWith;
    std::function<void(const workspace::WorkspaceRepository&)> openRepository;
    std::function<void()> openGitlab;
};

// The details of one project: header, description, path, and the groups
// Actions, "Öffnen mit" (the launchers), Repos and Links. Every button closes
// the dialog first, then acts. It has no result; a click outside closes it.
class ProjectDetailsDialog final : public ModalDialog {
    Q_OBJECT
public:
    // The heading of the launcher group, the same in every language.
    static inline const QString openWithHeading = QStringLiteral("Öffnen mit");

    ProjectDetailsDialog(ProjectDetailsContent content, ProjectDetailsActions actions, QWidget* parent = nullptr);

    IconButton* closeButton() const { return m_close; }
    // The titles of the groups shown, in order.
    QStringList groupTitles() const;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildBody();
    void fitBody();
    std::function<void()> closeThen(std::function<void()> action);

    ProjectDetailsContent m_content;
    ProjectDetailsActions m_actions;
    IconButton* m_close;
    QWidget* m_header;
    QScrollArea* m_body;
};

// Shows the dialog on the route stack of the context view; returns when it
// has closed.
QCoro::Task<> showLocalProjectDetailsDialog(
    QWidget* context, ProjectDetailsContent content, ProjectDetailsActions actions);

} // namespace corvane::ui
