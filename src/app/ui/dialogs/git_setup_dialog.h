#pragma once

#include "git_token_status_load.h"

#include "ui/kit/modal_dialog.h"
#include "workspace/models/git_connection_status.h"
#include "workspace/models/git_identity.h"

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

// How Git is set up for the workspace: the Git identity (name and e-mail of
// the workspace Git configuration) and the state of the Git server token
// kept on this computer, with "Check", which asks the backend for this
// computer's token. Opening it reads only what is on this computer. A click
// outside closes it; it gives no result.
class GitSetupDialog final : public ModalDialog {
    Q_OBJECT
public:
    using TokenLoad = GitTokenLoadState;

    GitSetupDialog(
        session::AuthSessionService& session, workspace::GitSetupOperations& workspace, QWidget* parent = nullptr);

    bool isIdentityLoaded() const { return m_identityLoaded; }
    TokenLoad tokenLoad() const { return m_token.state(); }
    const std::optional<workspace::GitConnectionStatus>& tokenStatus() const { return m_token.status(); }

    // Null while they are not shown.
    QPushButton* checkButton() const { return m_check; }
    QPushButton* closeButton() const { return m_close; }
    GitTokenStatusPanel* statusPanel() const { return m_panel; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> loadIdentity();
    void rebuild();
    QWidget* infoColumn(const QString& label, const QString& value) const;

    workspace::GitSetupOperations& m_workspace;

    bool m_identityLoaded = false;
    std::optional<workspace::GitIdentity> m_identity;
    // The first status (stored token only), then each check (backend first).
    GitTokenStatusLoad<workspace::GitConnectionStatus> m_token;

    QWidget* m_content;
    QVBoxLayout* m_column;
    QPushButton* m_check = nullptr;
    QPushButton* m_close = nullptr;
    GitTokenStatusPanel* m_panel = nullptr;
};

// Shows the dialog over the context view's route stack and completes when
// it has closed.
QCoro::Task<> showGitSetupDialog(
    QWidget* context, session::AuthSessionService& session, workspace::GitSetupOperations& workspace);

} // namespace corvane::ui
