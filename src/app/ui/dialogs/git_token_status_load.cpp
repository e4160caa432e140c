/*
 * Takes a token status from running to loaded or failed, in a coroutine that can outlive the
 * dialog and this object. run() therefore copies what it needs into its own frame before the first
 * wait, and touches members again only once the dialog and the generation number have been
 * checked.
 */
#include "git_token_status_load.h"

#include "git_token_check.h"

#include "core/app_exception.h"
#include "core/qb_logger.h"

#include <QObject>
#include <QPointer>

#include <utility>

namespace corvane::ui {

template <typename Status>
GitTokenStatusLoad<Status>::GitTokenStatusLoad(QObject& dialog, session::AuthSessionService& session,
    workspace::GitSetupOperations& workspace, Inspect inspect, QString failureLog, std::function<void()> shown)
    : m_dialog(dialog)
    , m_session(session)
    , m_workspace(workspace)
    , m_inspect(inspect)
    , m_failureLog(std::move(failureLog))
    , m_shown(std::move(shown))
{
}

template <typename Status> QCoro::Task<> GitTokenStatusLoad<Status>::run(bool check)
{
    // The dialog holds this load: while it exists, so does the load.
    const QPointer<QObject> dialog(&m_dialog);
    // If run 2 starts while run 1 waits, run 1 finds 2 here on its return and drops its result.
    const int generation = ++m_generation;
    m_state = GitTokenLoadState::running;
    m_status.reset();
    m_shown();
    session::AuthSessionService& session = m_session;
    workspace::GitSetupOperations& workspace = m_workspace;
    const Inspect inspect = m_inspect;
    const QString failureLog = m_failureLog;
    std::optional<Status> status;
    try {
        if (check)
            co_await GitTokenCheck::ensureAndStoreToken(session, workspace);
        status = co_await inspect(workspace);
    } catch (...) {
        // A failed token request also skips the inspection, so it ends as failed even when a token
        // is stored.
        core::QbLogger::info(failureLog + core::describeException(std::current_exception()));
    }
    if (!dialog || generation != m_generation)
        co_return;
    m_status = status;
    m_state = status ? GitTokenLoadState::loaded : GitTokenLoadState::failed;
    m_shown();
}

template class GitTokenStatusLoad<workspace::GitConnectionStatus>;
template class GitTokenStatusLoad<workspace::GitlabCliConnectionStatus>;

} // namespace corvane::ui
