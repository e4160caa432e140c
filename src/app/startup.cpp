#include "startup.h"

#include "core/app_platform.h"
#include "core/app_version_info.h"
#include "core/qb_logger.h"
#include "core/secure_store/keychain_credential_store.h"
#include "core/sentry_bootstrap.h"
#include "core/service_registry.h"
#include "core/stack_trace.h"
#include "core/workspace_context_service.h"
#include "session/auth_session_service.h"
#include "ui/corvane_app.h"

#include "platform/hosting_view.h"
#include "platform/plugins/package_info.h"

#include <QPointer>
#include <QSysInfo>

namespace corvane {

using core::QbLogger;
using core::ServiceRegistry;
using core::WorkspaceContextService;

QCoro::Task<> registerSingletons(ServiceRegistry& registry, QStringList launchArguments)
{
    // 1. The version label, before any service reads it.
    if (const platform::PackageInfo* info = core::AppPlatform::plugins().packageInfo)
        core::AppVersionInfo::initialize(info->version(), info->buildNumber());
    else
        core::AppVersionInfo::initialize({}, {});

    // 2. The runtime context, with the launch flag.
    {
        auto context = std::make_unique<WorkspaceContextService>();
        context->parseLaunchArguments(launchArguments);
        registry.registerSingleton(std::move(context));
    }

    // 3. AuthSessionService (lazy).
    // >>> ui-kit: the screens need the session; the session branch may
    // register it its own way (keep one of the two when merging).
    registry.registerLazySingleton<session::AuthSessionService>([] {
        return std::make_unique<session::AuthSessionService>(
            session::AuthSessionService::Dependencies { &core::AppPlatform::preferences(),
                std::make_shared<core::KeychainCredentialStore>(), &core::AppPlatform::urlLauncher() });
    });
    // <<< ui-kit

    // 4. The context is loaded; in workspace mode the session's base URL
    //    follows it (with the session service).
    registry.get<WorkspaceContextService>().load();

    // 5. DeveloperWorkspaceService (built and initialized): comes with the
    //    workspace service.
    // 6-10. ToolInstallQueueService, SupportDebugService, TrayIconService,
    //    AppVersionCheckService, AppUpdateService (lazy).
    // 11. CorvaneDeepLinkService (initialized).
    // 12. RemoteDevelopmentConfigService (initialized).
    // 13. DeveloperComputerService (lazy).
    // 14. RemoteDevelopmentTunnelService.
    // 15. CodeServerControllerService (persisted instances restored).
    // 16. WorkspaceAgentService.
    co_return;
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
    Q_UNUSED(registry);
    // Steps 3 to 9 (backend URL, bootstrap exchange, session restore,
    // organization, workspace defaults and snapshot, agent start) come with
    // the services they call.
    co_return;
}

} // namespace

QCoro::Task<> bootstrapWorkspaceAgentBeforeUi(ServiceRegistry& registry)
{
    const core::WorkspaceContext& context = registry.get<WorkspaceContextService>().load();
    if (!context.isWorkspace())
        co_return;
    co_await runGuardedWorkspaceBootstrap([&registry]() { return workspaceBootstrapSteps(registry); });
}

QCoro::Task<> initializeTrayIconSafely(ServiceRegistry& registry)
{
    try {
        // The tray service comes with the deep-link and window service.
        Q_UNUSED(registry);
    } catch (...) {
        QbLogger::error(QStringLiteral("[main] Tray icon init failed; continuing without system tray"),
                        std::current_exception(), core::currentStackTrace());
    }
    co_return;
}

QString workspaceDeviceIdentifier()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    if (user.isEmpty())
        user = QStringLiteral("user");
    return QSysInfo::machineHostName() + QLatin1Char('-') + user + QStringLiteral("-local-client");
}

namespace {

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
        view->setRootWidget(new ui::CorvaneApp());
}

} // namespace

QCoro::Task<> appMain(QStringList launchArguments, platform::HostingView* view)
{
    QPointer<platform::HostingView> guardedView(view);
    // The task is made in a statement of its own: GCC 12 destroys a temporary
    // of a co_await expression (here the std::function with its captured
    // arguments) twice.
    QCoro::Task<> body = core::SentryBootstrap::run(
        [launchArguments, guardedView]() { return appBody(launchArguments, guardedView); });
    co_await std::move(body);
}

} // namespace corvane
