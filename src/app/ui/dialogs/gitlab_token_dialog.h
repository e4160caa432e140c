#pragma once

#include "git_token_status_load.h"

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
class GitSetupOperations;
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
    using StatusLoad = GitTokenLoadState;

    GitlabTokenDialog(
        session::AuthSessionService& session, workspace::GitSetupOperations& workspace, QWidget* parent = nullptr);

    StatusLoad statusLoad() const { return m_load.state(); }
    const std::optional<workspace::GitlabCliConnectionStatus>& status() const { return m_load.status(); }

    // Null while they are not shown (during a load).
    QPushButton* checkAgainButton() const { return m_checkAgain; }
    QPushButton* closeButton() const { return m_close; }
    GitTokenStatusPanel* statusPanel() const { return m_panel; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    // The first status (stored token only), then each check (backend first).
    GitTokenStatusLoad<workspace::GitlabCliConnectionStatus> m_load;

    QVBoxLayout* m_column;
    QPushButton* m_checkAgain = nullptr;
    QPushButton* m_close = nullptr;
    GitTokenStatusPanel* m_panel = nullptr;
};

// Shows the dialog over the context view's route stack: true when it was
// closed with its close button, none after a click outside.
QCoro::Task<std::optional<bool>> showGitlabTokenDialog(
    QWidget* context, session::AuthSessionService& session, workspace::GitSetupOperations& workspace);

} // namespace corvane::ui
