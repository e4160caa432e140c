#include "corvane_extension_setup.h"

#include "code_server_extension_host.h"
#include "editor_command_runner.h"

#include "core/app_exception.h"
#include "core/build_settings.h"
#include "core/service_registry.h"

#include <utility>

namespace corvane::workspace {

namespace {

// Remote development's code-server, looked up at each use: it is
// registered after the workspace service.
CodeServerExtensionHost* registeredCodeServerHost()
{
    core::ServiceRegistry& registry = core::di();
    if (!registry.isRegistered<CodeServerExtensionHost>())
        return nullptr;
    return &registry.get<CodeServerExtensionHost>();
}

QCoro::Task<> stopAllCodeServers()
{
    if (CodeServerExtensionHost* host = registeredCodeServerHost())
        co_await host->stopCodeServers();
}

QCoro::Task<ProcessResult> runInCodeServerContainer(
    ProcessContext context, QStringList arguments, std::chrono::milliseconds timeout)
{
    CodeServerExtensionHost* host = registeredCodeServerHost();
    if (!host)
        throw core::AppException(EditorCommandRunner::containerUnavailableMessage());
    co_return co_await host->runInContainer(std::move(context), std::move(arguments), timeout);
}

} // namespace

CorvaneExtensionService::Setup corvaneExtensionSetup(ProcessContext context, QStringList editors)
{
    CorvaneExtensionService::Setup setup;
    setup.fallbackPackageUrl = core::optionalEnvString().value_or(QString());
    setup.editors = std::move(editors);
    setup.sharedExtensionsDirectory = [] { return resolveCodeServerExtensionsDirectory(); };
    setup.stopCodeServers = [] { return stopAllCodeServers(); };
    setup.runInContainer = [context](QStringList arguments, std::chrono::milliseconds timeout) {
        return runInCodeServerContainer(context, std::move(arguments), timeout);
    };
    setup.processContext = std::move(context);
    return setup;
}

QCoro::Task<> installExtensionWhileCloning(
    std::shared_ptr<CorvaneExtensionService> service, CorvaneExtensionService::Progress onProgress)
{
    CorvaneExtensionService::InstallOptions options;
    options.onProgress = std::move(onProgress);
    co_await service->installInAvailableEditors(std::move(options));
}

QCoro::Task<std::optional<QString>> resolveCodeServerExtensionsDirectory()
{
    CodeServerExtensionHost* host = registeredCodeServerHost();
    if (!host)
        co_return std::nullopt;
    co_return co_await host->sharedExtensionsDirectory();
}

namespace {

class ServiceInstallation final : public EditorExtensionInstallation {
public:
    explicit ServiceInstallation(CorvaneExtensionService::Setup setup)
        : m_service(std::move(setup))
    {
    }

    QCoro::Task<QStringList> installInAvailableEditors(bool forceReinstall, ProgressCallback onProgress) override
    {
        CorvaneExtensionService::InstallOptions options;
        options.forceReinstall = forceReinstall;
        options.onProgress = std::move(onProgress);
        QStringList lines = co_await m_service.installInAvailableEditors(std::move(options));
        co_return lines;
    }

    QCoro::Task<QStringList> uninstallFromAvailableEditors(ProgressCallback onProgress) override
    {
        QStringList lines = co_await m_service.uninstallFromAvailableEditors(std::move(onProgress));
        co_return lines;
    }

private:
    CorvaneExtensionService m_service;
};

} // namespace

EditorExtensionInstallationFactory corvaneExtensionInstallations(ProcessContext context)
{
    return [context](const QStringList& editors) -> std::shared_ptr<EditorExtensionInstallation> {
        return std::make_shared<ServiceInstallation>(corvaneExtensionSetup(context, editors));
    };
}

} // namespace corvane::workspace
