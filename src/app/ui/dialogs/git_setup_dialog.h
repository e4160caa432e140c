#pragma once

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
class DeveloperWorkspaceService;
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
    enum class TokenLoad { running, loaded, failed };

    GitSetupDialog(session::AuthSessionService& session, workspace::DeveloperWorkspaceService& workspace,
        QWidget* parent = nullptr);

    bool isIdentityLoaded() const { return m_identityLoaded; }
    TokenLoad tokenLoad() const { return m_tokenLoad; }
    const std::optional<workspace::GitConnectionStatus>& tokenStatus() const { return m_tokenStatus; }

    // Null while they are not shown.
    QPushButton* checkButton() const { return m_check; }
    QPushButton* closeButton() const { return m_close; }
    GitTokenStatusPanel* statusPanel() const { return m_panel; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> loadIdentity();
    // The first status (stored token only), or a check (backend first).
    QCoro::Task<> loadTokenStatus(bool check);
    void rebuild();
    QWidget* infoColumn(const QString& label, const QString& value) const;

    session::AuthSessionService& m_session;
    workspace::DeveloperWorkspaceService& m_workspace;

    bool m_identityLoaded = false;
    std::optional<workspace::GitIdentity> m_identity;
    TokenLoad m_tokenLoad = TokenLoad::running;
    std::optional<workspace::GitConnectionStatus> m_tokenStatus;
    // Counts the token loads: only the latest one's result is shown.
    int m_tokenGeneration = 0;

    QWidget* m_content;
    QVBoxLayout* m_column;
    QPushButton* m_check = nullptr;
    QPushButton* m_close = nullptr;
    GitTokenStatusPanel* m_panel = nullptr;
};

// Shows the dialog over the context view's route stack and completes when
// it has closed.
QCoro::Task<> showGitSetupDialog(
    QWidget* context, session::AuthSessionService& session, workspace::DeveloperWorkspaceService& workspace);

} // namespace corvane::ui
