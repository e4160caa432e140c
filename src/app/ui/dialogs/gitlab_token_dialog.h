#pragma once

#include "ui/kit/modal_dialog.h"
#include "workspace/models/gitlab_cli_connection_status.h"

#include <QCoroTask>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace corvane::session {
class AuthSessionService;
}
namespace corvane::workspace {
class DeveloperWorkspaceService;
}

namespace corvane::ui {

class GitTokenStatusPanel;

// The state of the Git server token that this computer keeps, with "Check
// again", which asks the backend for this computer's token. Opening it reads
// only what is on this computer. Close gives true (the window then reloads
// its snapshot); a click outside gives no result.
class GitlabTokenDialog final : public ModalDialog {
    Q_OBJECT
public:
    enum class StatusLoad { running, loaded, failed };

    GitlabTokenDialog(session::AuthSessionService& session, workspace::DeveloperWorkspaceService& workspace,
        QWidget* parent = nullptr);

    StatusLoad statusLoad() const { return m_load; }
    const std::optional<workspace::GitlabCliConnectionStatus>& status() const { return m_status; }

    // Null while they are not shown (during a load).
    QPushButton* checkAgainButton() const { return m_checkAgain; }
    QPushButton* closeButton() const { return m_close; }
    GitTokenStatusPanel* statusPanel() const { return m_panel; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> loadStatus(bool check);
    void rebuild();

    session::AuthSessionService& m_session;
    workspace::DeveloperWorkspaceService& m_workspace;
    StatusLoad m_load = StatusLoad::running;
    std::optional<workspace::GitlabCliConnectionStatus> m_status;
    int m_generation = 0;

    QVBoxLayout* m_column;
    QPushButton* m_checkAgain = nullptr;
    QPushButton* m_close = nullptr;
    GitTokenStatusPanel* m_panel = nullptr;
};

// Shows the dialog over the context view's route stack: true when it was
// closed with its close button, none after a click outside.
QCoro::Task<std::optional<bool>> showGitlabTokenDialog(
    QWidget* context, session::AuthSessionService& session, workspace::DeveloperWorkspaceService& workspace);

} // namespace corvane::ui
