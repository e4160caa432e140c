/*
 * Adapts the app's services to what the section expects. app() wraps the context source and the
 * session in a host object and binds the remaining services by reference, so the resulting struct
 * shares ownership of the host and of nothing else.
 */
#include "remote_development_services.h"

#include "core/workspace_context_service.h"
#include "remote/agent/workspace_agent_service.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/computer/developer_computer_service.h"
#include "remote/config/remote_development_config_service.h"
#include "remote/tunnel/remote_development_tunnel_service.h"
#include "session/auth_session_service.h"
#include "ui/main_window_roles/app_services.h"
#include "ui/widgets/project_icons.h"

#include <QSysInfo>

namespace corvane::ui {

namespace {

class SessionRemoteDevelopmentHost final : public RemoteDevelopmentHost {
public:
    SessionRemoteDevelopmentHost(core::WorkspaceContextSource& context, session::AuthSessionService& session)
        : m_context(context)
        , m_session(session)
    {
    }

    QCoro::Task<core::WorkspaceContext> loadWorkspaceContext() override
    {
        // Runs without a co_await, so the task is already complete when it is returned. An
        // exception from load() is kept in the task and comes out where the caller awaits it.
        const core::WorkspaceContext context = m_context.load();
        co_return context;
    }

    QString hostName() const override { return QSysInfo::machineHostName(); }

    std::optional<QString> selectedOrganizationId() const override { return m_session.selectedOrganizationId(); }

    std::optional<QString> projectIconUrl(const QString& projectId) const override
    {
        return projectIconUrlForProject(m_session, projectId, m_session.projects());
    }

private:
    core::WorkspaceContextSource& m_context;
    session::AuthSessionService& m_session;
};

} // namespace

std::shared_ptr<RemoteDevelopmentHost> sessionRemoteDevelopmentHost(
    core::WorkspaceContextSource& context, session::AuthSessionService& session)
{
    return std::make_shared<SessionRemoteDevelopmentHost>(context, session);
}

RemoteDevelopmentServices RemoteDevelopmentServices::app(const AppServices& services)
{
    // Filled by position, so the order has to follow the member declarations: host, agent,
    // networkAccess, tunnel, codeServers, computer. services.remoteConfig thus takes the network
    // access role.
    return RemoteDevelopmentServices {
        sessionRemoteDevelopmentHost(services.context, services.session),
        services.agent,
        services.remoteConfig,
        services.tunnel,
        services.codeServers,
        services.computer,
    };
}

} // namespace corvane::ui
