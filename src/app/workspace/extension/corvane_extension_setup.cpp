#include "corvane_extension_setup.h"

#include "core/build_settings.h"
#include "core/service_registry.h"
#include "remote/codeserver/code_server_controller_service.h"
#include "remote/codeserver/code_server_docker_service.h"

#include <utility>

namespace corvane::workspace {

namespace {

remote::CodeServerControllerService* registeredController()
{
    core::ServiceRegistry& registry = core::di();
    if (!registry.isRegistered<remote::CodeServerControllerService>())
        return nullptr;
    return &registry.get<remote::CodeServerControllerService>();
}

QCoro::Task<> stopAllCodeServers()
{
    if (remote::CodeServerControllerService* controller = registeredController())
        co_await controller->stopAllLocal();
}

QCoro::Task<ProcessResult> runInCodeServerContainer(
    ProcessContext context, QStringList arguments, std::chrono::milliseconds timeout)
{
    const remote::CodeServerDockerService docker(std::move(context));
    co_return co_await docker.runEphemeral(std::move(arguments), timeout);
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
    remote::CodeServerControllerService* controller = registeredController();
    if (!controller)
        co_return std::nullopt;
    co_return co_await controller->sharedExtensionsDirectoryPath();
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
