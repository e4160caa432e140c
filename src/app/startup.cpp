#include "startup.h"

#include "core/app_platform.h"
#include "core/app_version_info.h"
#include "core/qb_logger.h"
#include "core/secure_store/shared_credential_store.h"
#include "core/sentry_bootstrap.h"
#include "core/service_registry.h"
#include "core/stack_trace.h"
#include "core/workspace_context_service.h"
#include "debug_report/support_debug_service.h"
#include "remote/agent/workspace_agent_service.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/codeserver/code_server_extension_host_service.h"
#include "remote/computer/developer_computer_service.h"
#include "remote/config/remote_development_config_service.h"
#include "remote/tunnel/remote_development_tunnel_service.h"
#include "session/auth_session_service.h"
#include "session/corvane_deep_link_service.h"
#include "session/tray_icon_service.h"
#include "session/workspace_bootstrap_sign_in.h"
#include "ui/app_screens.h"
#include "ui/corvane_app.h"
#include "ui/kit/folder_dialog.h"
#include "ui/main_window_roles/app_services.h"
#include "update/app_update_service.h"
#include "update/app_version_check_service.h"
#include "workspace/extension/editor_trust_settings_service.h"
#include "workspace/queue/tool_install_queue_service.h"
#include "workspace/service/developer_workspace_service.h"
#include "workspace/service/session_workspace_backend.h"

#include "platform/hosting_view.h"
#include "platform/plugins/deep_link_receiver.h"
#include "platform/plugins/package_info.h"
#include "platform/plugins/url_launcher.h"

#include <QCoreApplication>
#include <QPointer>

namespace corvane {

using core::QbLogger;
using core::ServiceRegistry;
using core::WorkspaceContextService;
using session::AuthSessionService;
using session::CorvaneDeepLinkService;
using session::TrayIconService;
using workspace::DeveloperWorkspaceService;

namespace {

std::unique_ptr<AuthSessionService> newSessionService(std::shared_ptr<core::SecureCredentialStore> credentials)
{
    AuthSessionService::Dependencies dependencies;
    dependencies.preferences = &core::AppPlatform::preferences();
    dependencies.credentials = std::move(credentials);
    dependencies.urlLauncher = core::AppPlatform::plugins().urlLauncher;
    return std::make_unique<AuthSessionService>(std::move(dependencies));
}

std::unique_ptr<DeveloperWorkspaceService> newWorkspaceService(
    ServiceRegistry& registry, WorkspaceContextService& context)
{
    DeveloperWorkspaceService::Setup setup;
    setup.preferences = &core::AppPlatform::preferences();
    setup.processContext = workspace::ProcessContext(core::SystemPaths::system());
    // The backend finds the session at each call.
    setup.backend = std::make_unique<workspace::SessionWorkspaceBackend>(
        [&registry]() -> AuthSessionService& { return registry.get<AuthSessionService>(); });
    setup.workspaceContext = &context;
    setup.credentials = registry.get<core::SharedCredentialStore>().store;
    // The Git credential helper is built beside the host.
    setup.gitCredentialHelperPath = QCoreApplication::applicationDirPath() + QStringLiteral("/corvane-git-credential");
    // The folder chooser of the Linux desktop is Qt's own dialog.
    setup.folderDialog = [](QString initialPath, QString prompt) {
        return ui::chooseFolderWithDialog(std::move(initialPath), std::move(prompt));
    };
    // Remote development's code-server, registered after this service.
    setup.codeServerHost = [&registry]() -> workspace::CodeServerExtensionHost* {
        if (!registry.isRegistered<workspace::CodeServerExtensionHost>())
            return nullptr;
        return &registry.get<workspace::CodeServerExtensionHost>();
    };
    return std::make_unique<DeveloperWorkspaceService>(std::move(setup));
}

std::unique_ptr<update::AppUpdateService> newUpdateService()
{
    update::AppUpdateService::Setup setup;
    setup.processContext = workspace::ProcessContext(core::SystemPaths::system());
    setup.exit = [](int exitCode) { QCoreApplication::exit(exitCode); };
    setup.preferences = &core::AppPlatform::preferences();
    return std::make_unique<update::AppUpdateService>(std::move(setup));
}

// Registers remote development: the network access setting, read from the
// preferences (a workspace is always reached through the gateway); this
// computer's registration, built at its first lookup; and the gateway tunnel,
// which only the workspace agent and the remote-development section start
// (and the heartbeat).
QCoro::Task<> registerRemoteDevelopmentServices(ServiceRegistry& registry, bool workspaceMode)
{
    if (!registry.isRegistered<remote::RemoteDevelopmentConfigService>()) {
        auto config = std::make_unique<remote::RemoteDevelopmentConfigService>(core::AppPlatform::preferences());
        co_await config->initialize();
        if (workspaceMode) {
            co_await config->setNetworkAccess(remote::RemoteDevelopmentNetworkAccess::cloud);
            // The editors open the workspace's projects without asking
            // whether their authors are trusted.
            const workspace::EditorTrustSettingsService trust(true, workspace::ProcessContext());
            co_await trust.ensureConfigured();
        }
        registry.registerSingleton(std::move(config));
    }
    registry.registerLazySingleton<remote::DeveloperComputerService>([&registry] {
        return std::make_unique<remote::DeveloperComputerService>(
            remote::DeveloperComputerService::Dependencies { &registry.get<AuthSessionService>(),
                &core::AppPlatform::preferences(), registry.get<core::SharedCredentialStore>().store });
    });
    if (!registry.isRegistered<remote::RemoteDevelopmentTunnelService>()) {
        remote::RemoteDevelopmentTunnelService::Settings tunnel;
        tunnel.localPort = remote::RemoteDevelopmentConfigService::agentPort;
        registry.registerSingleton(std::make_unique<remote::RemoteDevelopmentTunnelService>(tunnel));
    }
}

// Registers the code-server controller; the instances of an earlier run come
// back as stopped before anyone can look it up.
QCoro::Task<> registerCodeServerController(ServiceRegistry& registry)
{
    if (registry.isRegistered<remote::CodeServerControllerService>())
        co_return;
    auto controller = std::make_unique<remote::CodeServerControllerService>(
        workspace::ProcessContext(), &registry.get<remote::RemoteDevelopmentConfigService>());
    co_await controller->restorePersistedState();
    // The editor extension reaches code-server through its own interface.
    std::unique_ptr<workspace::CodeServerExtensionHost> host
        = std::make_unique<remote::CodeServerExtensionHostService>(*controller);
    registry.registerSingleton(std::move(controller));
    registry.registerSingleton(std::move(host));
}

// Registers the workspace agent, on the code-server controller, the runtime
// context, the network access setting, the gateway tunnel, the session, the
// workspace service and this computer's registration (built here, if not
// yet). It serves nothing until it is started. A setup registered before
// (tests: another port) takes the place of the defaults.
void registerWorkspaceAgent(ServiceRegistry& registry)
{
    if (registry.isRegistered<remote::WorkspaceAgentService>())
        return;
    remote::WorkspaceAgentService::Setup setup;
    if (registry.isRegistered<remote::WorkspaceAgentService::Setup>()) {
        setup = registry.get<remote::WorkspaceAgentService::Setup>();
    } else {
        setup.port = remote::RemoteDevelopmentConfigService::agentPort;
        setup.processContext = workspace::ProcessContext(core::SystemPaths::system());
    }
    registry.registerSingleton(std::make_unique<remote::WorkspaceAgentService>(
        remote::WorkspaceAgentService::Services {
            registry.get<remote::CodeServerControllerService>(),
            registry.get<WorkspaceContextService>(),
            registry.get<remote::RemoteDevelopmentConfigService>(),
            registry.get<remote::RemoteDevelopmentTunnelService>(),
            registry.get<AuthSessionService>(),
            registry.get<DeveloperWorkspaceService>(),
            registry.get<remote::DeveloperComputerService>(),
        },
        setup));
}

} // namespace

QCoro::Task<> registerSingletons(ServiceRegistry& registry, QStringList launchArguments)
{
    // The version label is set before any service reads it.
    if (const platform::PackageInfo* info = core::AppPlatform::plugins().packageInfo)
        core::AppVersionInfo::initialize(info->version(), info->buildNumber());
    else
        core::AppVersionInfo::initialize({}, {});

    // The runtime context reads the launch flag from the arguments.
    {
        auto context = std::make_unique<WorkspaceContextService>();
        context->parseLaunchArguments(launchArguments);
        registry.registerSingleton(std::move(context));
    }

    // The session is built at its first lookup, on the app's one credential
    // store (the keyring, or the user-only file where no keyring service
    // answers).
    if (!registry.isRegistered<core::SharedCredentialStore>())
        registry.registerSingleton(std::make_unique<core::SharedCredentialStore>(
            core::SharedCredentialStore { std::make_shared<core::PlatformCredentialStore>() }));
    registry.registerLazySingleton<AuthSessionService>(
        [&registry] { return newSessionService(registry.get<core::SharedCredentialStore>().store); });

    // The context is loaded; in workspace mode the session's base URL
    // follows it (this first lookup builds the session service).
    WorkspaceContextService& contextService = registry.get<WorkspaceContextService>();
    if (contextService.load().isWorkspace())
        registry.get<AuthSessionService>().configureWorkspaceBackendUrl(contextService);

    // The workspace service is initialized before it is registered. Its
    // backend looks the session up at each call.
    if (!registry.isRegistered<DeveloperWorkspaceService>()) {
        std::unique_ptr<DeveloperWorkspaceService> workspaceService = newWorkspaceService(registry, contextService);
        co_await workspaceService->initialize();
        registry.registerSingleton(std::move(workspaceService));
    }
    // The install queue and the debug-report service are built at their
    // first lookup.
    registry.registerLazySingleton<workspace::ToolInstallQueueService>(
        [] { return std::make_unique<workspace::ToolInstallQueueService>(); });
    registry.registerLazySingleton<debug_report::SupportDebugService>(
        [] { return std::make_unique<debug_report::SupportDebugService>(); });

    // The tray service, built at its first lookup, starts without a pending
    // navigation target.
    registry.registerLazySingleton<TrayIconService>([] { return std::make_unique<TrayIconService>(); });

    // The version check and the update installer are built at their first
    // lookup; the update service ends the app once its installer runs.
    registry.registerLazySingleton<update::AppVersionCheckService>(
        [] { return std::make_unique<update::AppVersionCheckService>(); });
    registry.registerLazySingleton<update::AppUpdateService>(newUpdateService);

    // Deep links: the start link is handled and later links are received.
    if (!registry.isRegistered<CorvaneDeepLinkService>()) {
        auto deepLinks = std::make_unique<CorvaneDeepLinkService>(core::AppPlatform::plugins().deepLinkReceiver);
        co_await deepLinks->initialize();
        registry.registerSingleton(std::move(deepLinks));
    }

    // Remote development: the network access setting, this computer's
    // registration (lazy) and the gateway tunnel.
    co_await registerRemoteDevelopmentServices(registry, contextService.load().isWorkspace());
    // The code-server controller, its persisted instances restored, and the
    // workspace agent on top of it.
    co_await registerCodeServerController(registry);
    registerWorkspaceAgent(registry);
}

QCoro::Task<> runGuardedWorkspaceBootstrap(std::function<QCoro::Task<>()> steps)
{
    try {
        co_await steps();
    } catch (...) {
        QbLogger::error(QStringLiteral("[main] Workspace agent pre-UI bootstrap failed; StartupScreen may retry"),
            std::current_exception(), core::currentStackTrace());
    }
}

namespace {

QCoro::Task<> workspaceBootstrapSteps(ServiceRegistry& registry)
{
    WorkspaceContextService& contextService = registry.get<WorkspaceContextService>();
    const core::WorkspaceContext context = contextService.load();
    AuthSessionService& session = registry.get<AuthSessionService>();

    // The session talks to the workspace's API base URL.
    session.configureWorkspaceBackendUrl(contextService);

    // The one-time bootstrap token is exchanged for a session; the file goes
    // only after the exchange succeeded and its tokens were stored.
    co_await session::WorkspaceBootstrapSignIn::exchangeTokenFile(
        session, context.bootstrapTokenPath.value_or(QString()));

    // The stored session is restored, unless the exchange gave one.
    if (!session.accessToken() || !session.user())
        co_await session.restoreSession();

    // The workspace's organization is selected.
    const QString workspaceId = context.workspaceCorvaneId.value_or(QString()).trimmed();
    if (session.isSignedIn() && !workspaceId.isEmpty())
        co_await session.selectOrganizationForWorkspaceCorvaneId(workspaceId);

    // The workspace runtime's folder defaults are set.
    DeveloperWorkspaceService& workspaceService = registry.get<DeveloperWorkspaceService>();
    co_await workspaceService.ensureWorkspaceDefaults();

    // The initial snapshot is loaded, when signed in.
    std::optional<workspace::DeveloperWorkspaceSnapshot> snapshot;
    if (session.isSignedIn())
        snapshot = co_await workspaceService.loadSnapshot(session.selectedOrganization(), session.projects());

    // The workspace agent starts with that snapshot or none.
    if (registry.isRegistered<remote::WorkspaceAgentService>())
        co_await registry.get<remote::WorkspaceAgentService>().startIfNeeded(snapshot);
}

} // namespace

QCoro::Task<> bootstrapWorkspaceAgentBeforeUi(ServiceRegistry& registry)
{
    const core::WorkspaceContext& context = registry.get<WorkspaceContextService>().load();
    if (!context.isWorkspace())
        co_return;
    // No hang before the window: a keyring that does not answer in time
    // counts as unavailable. Later, an unlock prompt may take as long as
    // the user needs.
    std::shared_ptr<core::PlatformCredentialStore> credentials;
    if (registry.isRegistered<core::SharedCredentialStore>())
        credentials = registry.get<core::SharedCredentialStore>().store;
    if (credentials)
        credentials->setAnswerTimeLimit(preUiKeyringAnswerLimit);
    // A lambda never stands inside a co_await expression: GCC 12 destroys
    // such a temporary twice.
    std::function<QCoro::Task<>()> steps = [&registry]() { return workspaceBootstrapSteps(registry); };
    co_await runGuardedWorkspaceBootstrap(std::move(steps));
    if (credentials)
        credentials->setAnswerTimeLimit(std::nullopt);
}

QCoro::Task<> initializeTrayIconSafely(ServiceRegistry& registry)
{
    std::exception_ptr failure;
    try {
        co_await registry.get<TrayIconService>().initialize();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        QbLogger::error(QStringLiteral("[main] Tray icon init failed; continuing without system tray"), failure,
            core::currentStackTrace());
}

QString workspaceDeviceIdentifier()
{
    return session::WorkspaceBootstrapSignIn::deviceIdentifier();
}

namespace {

// The services the screens are built on, each looked up here once; the
// lazily registered ones are built now, in their order of registration.
ui::AppServices appServices(ServiceRegistry& registry)
{
    return ui::AppServices {
        registry.get<WorkspaceContextService>(),
        registry.get<AuthSessionService>(),
        registry.get<TrayIconService>(),
        registry.get<CorvaneDeepLinkService>(),
        registry.get<DeveloperWorkspaceService>(),
        registry.get<workspace::ToolInstallQueueService>(),
        registry.get<debug_report::SupportDebugService>(),
        registry.get<update::AppVersionCheckService>(),
        registry.get<update::AppUpdateService>(),
        registry.get<remote::RemoteDevelopmentConfigService>(),
        registry.get<remote::RemoteDevelopmentTunnelService>(),
        registry.get<remote::CodeServerControllerService>(),
        registry.get<remote::DeveloperComputerService>(),
        registry.get<remote::WorkspaceAgentService>(),
    };
}

QCoro::Task<> appBody(QStringList launchArguments, QPointer<platform::HostingView> view)
{
    // The application object and its platform binding exist: the host made
    // them. Widgets expose their accessibility tree on their own.
    ServiceRegistry& registry = core::di();
    co_await registerSingletons(registry, launchArguments);
    const core::WorkspaceContext& context = registry.get<WorkspaceContextService>().load();
    if (context.isWorkspace())
        co_await bootstrapWorkspaceAgentBeforeUi(registry);
    else
        co_await initializeTrayIconSafely(registry);
    if (view)
        view->setRootWidget(new ui::CorvaneApp(ui::appScreens(appServices(registry))));
}

} // namespace

QCoro::Task<> appMain(QStringList launchArguments, platform::HostingView* view)
{
    QPointer<platform::HostingView> guardedView(view);
    // The body is built before the co_await: GCC 12 destroys a lambda
    // temporary of a co_await expression twice.
    std::function<QCoro::Task<>()> body
        = [launchArguments, guardedView]() { return appBody(launchArguments, guardedView); };
    co_await core::SentryBootstrap::run(std::move(body));
}

} // namespace corvane
