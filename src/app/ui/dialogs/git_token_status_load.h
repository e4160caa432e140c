#pragma once

#include "workspace/models/git_connection_status.h"
#include "workspace/models/gitlab_cli_connection_status.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace corvane::session {
class AuthSessionService;
}
namespace corvane::workspace {
class GitSetupOperations;
}

namespace corvane::ui {

// How far the token status of a Git dialog has come.
enum class GitTokenLoadState { running, loaded, failed };

// The Git server token's status as a Git dialog shows it: read when the
// dialog opens and again at each check, which first asks the backend for this
// computer's token (GitTokenCheck). Only the latest load's result is kept; a
// load that fails is logged and leaves no status. The dialog holds the load:
// shown() runs when a load starts and when its result is kept, only while the
// dialog exists. The services outlive the dialog, so a check that runs on
// after it closed still stores the token it got.
template <typename Status> class GitTokenStatusLoad final {
public:
    // Reads the stored token and asks the Git server about it.
    using Inspect = QCoro::Task<Status> (*)(workspace::GitSetupOperations& workspace);

    // failureLog: the log line's start, before the error's description.
    GitTokenStatusLoad(QObject& dialog, session::AuthSessionService& session, workspace::GitSetupOperations& workspace,
        Inspect inspect, QString failureLog, std::function<void()> shown);
    Q_DISABLE_COPY_MOVE(GitTokenStatusLoad)

    GitTokenLoadState state() const { return m_state; }
    const std::optional<Status>& status() const { return m_status; }

    // check: ask the backend for this computer's token first and store it.
    QCoro::Task<> run(bool check);

private:
    QObject& m_dialog;
    session::AuthSessionService& m_session;
    workspace::GitSetupOperations& m_workspace;
    Inspect m_inspect;
    QString m_failureLog;
    std::function<void()> m_shown;
    GitTokenLoadState m_state = GitTokenLoadState::running;
    std::optional<Status> m_status;
    // Counts the loads: only the latest one's result is kept.
    int m_generation = 0;
};

extern template class GitTokenStatusLoad<workspace::GitConnectionStatus>;
extern template class GitTokenStatusLoad<workspace::GitlabCliConnectionStatus>;

} // namespace corvane::ui
