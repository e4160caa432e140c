/*
 * Connects the extension service to a code-server host that is looked up at each use instead of
 * being held. The setup wraps that lookup in three functions for the service; an empty lookup or a
 * null host means no shared folder and nothing to stop, but an exception for a container run. On
 * top of this setup, a factory builds installation objects that each own a service, while a
 * separate coroutine runs an install on a service shared with its caller.
 */
#include "corvane_extension_setup.h"

#include "code_server_extension_host.h"
#include "editor_command_runner.h"

#include "core/app_exception.h"
#include "core/build_settings.h"

#include <utility>

namespace corvane::workspace {

namespace {

QCoro::Task<> stopAllCodeServers(CodeServerHostLookup codeServerHost)
{
    if (CodeServerExtensionHost* host = codeServerHost ? codeServerHost() : nullptr)
        co_await host->stopCodeServers();
}

QCoro::Task<ProcessResult> runInCodeServerContainer(CodeServerHostLookup codeServerHost, ProcessContext context,
    QStringList arguments, std::chrono::milliseconds timeout)
{
    CodeServerExtensionHost* host = codeServerHost ? codeServerHost() : nullptr;
    // A container run has to deliver a process result, so a missing host is an error here and not
    // a quiet no-op as in stopAllCodeServers.
    if (!host)
        throw core::AppException(EditorCommandRunner::containerUnavailableMessage());
    co_return co_await host->runInContainer(std::move(context), std::move(arguments), timeout);
}

// The shared code-server extensions folder of the host, or none.
QCoro::Task<std::optional<QString>> resolveCodeServerExtensionsDirectory(CodeServerHostLookup codeServerHost)
{
    CodeServerExtensionHost* host = codeServerHost ? codeServerHost() : nullptr;
    if (!host)
        co_return std::nullopt;
    co_return co_await host->sharedExtensionsDirectory();
}

} // namespace

CorvaneExtensionService::Setup corvaneExtensionSetup(
    ProcessContext context, CodeServerHostLookup codeServerHost, QStringList editors)
{
    CorvaneExtensionService::Setup setup;
    setup.fallbackPackageUrl = core::optionalEnvString().value_or(QString());
    setup.editors = std::move(editors);
    // The lambdas are plain functions that pass the lookup by value to a coroutine. The coroutine
    // frame holds its own copy, so a running task does not depend on the lambda's captures staying
    // alive.
    setup.sharedExtensionsDirectory = [codeServerHost] { return resolveCodeServerExtensionsDirectory(codeServerHost); };
    setup.stopCodeServers = [codeServerHost] { return stopAllCodeServers(codeServerHost); };
    setup.runInContainer = [codeServerHost, context](QStringList arguments, std::chrono::milliseconds timeout) {
        return runInCodeServerContainer(codeServerHost, context, std::move(arguments), timeout);
    };
    // Must come after the runInContainer lambda, which copies context into its capture; moving it
    // earlier would leave the lambda with a moved-from context.
    setup.processContext = std::move(context);
    return setup;
}

// Taking the shared pointer by value keeps the service alive until the install ends, even if the
// caller lets go of it. The result lines are dropped, so the outcome reaches the caller through
// onProgress.
QCoro::Task<> installExtensionWhileCloning(
    std::shared_ptr<CorvaneExtensionService> service, CorvaneExtensionService::Progress onProgress)
{
    CorvaneExtensionService::InstallOptions options;
    options.onProgress = std::move(onProgress);
    co_await service->installInAvailableEditors(std::move(options));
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
        // editorExecutables stays unset, so the service works through the editors that its setup
        // was built with.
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

EditorExtensionInstallationFactory corvaneExtensionInstallations(
    ProcessContext context, CodeServerHostLookup codeServerHost)
{
    // Captures copies so that the factory can outlive this call. Each use builds a fresh setup and
    // service for exactly the editors passed in, and the captured context stays intact for the
    // next use.
    return [context, codeServerHost](const QStringList& editors) -> std::shared_ptr<EditorExtensionInstallation> {
        return std::make_shared<ServiceInstallation>(corvaneExtensionSetup(context, codeServerHost, editors));
    };
}

} // namespace corvane::workspace
