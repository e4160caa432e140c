#include "registry_main_window_services.h"

#include "core/service_registry.h"
#include "workspace/service/developer_workspace_service.h"

namespace corvane::ui {

using workspace::DeveloperWorkspaceService;

QCoro::Task<bool> RegistryMainWindowServices::hasPersistedToolStatuses()
{
    // Stand-in until the tool status cache lands ("Tool catalogue,
    // inspection, status cache and the first-run tool check"):
    //   co_return co_await core::di().get<DeveloperWorkspaceService>().hasPersistedToolStatuses();
    // Until then the snapshot takes the stored statuses as they are, so the
    // window loads at once.
    co_return true;
}

QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::loadSnapshot(
    std::optional<session::UserOrganization> organization, QList<session::UserProject> projects,
    workspace::GitIdentity expectedGitIdentity, std::optional<Snapshot> reuseToolsFrom)
{
    DeveloperWorkspaceService::SnapshotOptions options;
    options.expectedGitIdentity = std::move(expectedGitIdentity);
    options.reuseToolsFrom = std::move(reuseToolsFrom);
    DeveloperWorkspaceService& service = core::di().get<DeveloperWorkspaceService>();
    co_return co_await service.loadSnapshot(std::move(organization), std::move(projects), std::move(options));
}

QCoro::Task<RegistryMainWindowServices::Snapshot> RegistryMainWindowServices::refreshToolStatuses(
    Snapshot snapshot, workspace::GitIdentity identity)
{
    // Stand-in until the tool inspection lands ("Tool catalogue, inspection,
    // status cache and the first-run tool check"):
    //   co_return co_await core::di().get<DeveloperWorkspaceService>().refreshToolStatuses(snapshot, identity);
    Q_UNUSED(identity)
    co_return snapshot;
}

QCoro::Task<RegistryMainWindowServices::ToolList> RegistryMainWindowServices::autoInstallCvCliIfNeeded(ToolList tools)
{
    // Stand-in until the cv CLI install lands ("Tool installation, removal,
    // the cv CLI and the install step table"):
    //   co_return co_await core::di().get<DeveloperWorkspaceService>().autoInstallCvCliIfNeeded(tools);
    co_return tools;
}

QCoro::Task<RegistryMainWindowServices::ToolList> RegistryMainWindowServices::autoConfigureGitIfNeeded(
    QString email, QString credentialUsername, QString name, ToolList tools)
{
    // Stand-in until the Git set-up lands ("Git set-up, Git token, project
    // cloning and opening projects in tools"):
    //   co_return co_await core::di().get<DeveloperWorkspaceService>().autoConfigureGitIfNeeded(
    //       email, credentialUsername, name, tools);
    Q_UNUSED(email)
    Q_UNUSED(credentialUsername)
    Q_UNUSED(name)
    co_return tools;
}

void RegistryMainWindowServices::updateWorkspaceAgentSnapshot(const Snapshot& snapshot)
{
    // Stand-in until the workspace agent lands ("Workspace agent: life
    // cycle, HTTP server, projects, overview page and reverse proxy"):
    //   if (core::di().isRegistered<remote::WorkspaceAgentService>())
    //       core::di().get<remote::WorkspaceAgentService>().updateLocalSnapshot(snapshot);
    Q_UNUSED(snapshot)
}

bool RegistryMainWindowServices::remoteDevelopmentUsesCloud()
{
    // Stand-in until the network-access setting lands ("Network access,
    // developer computer registration and the gateway tunnel"):
    //   return core::di().get<remote::RemoteDevelopmentConfigService>().networkAccess()
    //       == remote::RemoteDevelopmentNetworkAccess::cloud;
    return false;
}

} // namespace corvane::ui
