#include "startup.h"

#include "core/app_platform.h"
#include "core/app_version_info.h"
#include "core/qb_logger.h"
#include "core/sentry_bootstrap.h"
#include "core/service_registry.h"
#include "core/stack_trace.h"
#include "core/workspace_context_service.h"
#include "support/support_debug_service.h"
#include "workspace/queue/tool_install_queue_service.h"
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

    // 3. AuthSessionService (lazy): comes with the session service.

    // 4. The context is loaded; in workspace mode the session's base URL
    //    follows it (with the session service).
    registry.get<WorkspaceContextService>().load();

    // 5. DeveloperWorkspaceService (built and initialized): comes with the
    //    workspace service.
    // 6. The install queue (lazy).
    registry.registerLazySingleton<workspace::ToolInstallQueueService>(
        [] { return std::make_unique<workspace::ToolInstallQueueService>(); });
    // 7. The debug-report service (lazy).
    registry.registerLazySingleton<support::SupportDebugService>(
        [] { return std::make_unique<support::SupportDebugService>(); });
    // 8-10. TrayIconService, AppVersionCheckService, AppUpdateService (lazy).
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
    // A lambda never stands inside a co_await expression: GCC 12 destroys
    // such a temporary twice.
    std::function<QCoro::Task<>()> steps = [&registry]() { return workspaceBootstrapSteps(registry); };
    co_await runGuardedWorkspaceBootstrap(std::move(steps));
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
    std::function<QCoro::Task<>()> body
        = [launchArguments, guardedView]() { return appBody(launchArguments, guardedView); };
    co_await core::SentryBootstrap::run(std::move(body));
}

} // namespace corvane
