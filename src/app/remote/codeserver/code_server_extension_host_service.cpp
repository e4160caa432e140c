/*
 * Forwards the extension side's requests: the first two go to the controller, which is held by
 * reference and must outlive this object, and a container run goes to a docker service created for
 * that one call.
 */
#include "code_server_extension_host_service.h"

#include "code_server_controller_service.h"
#include "code_server_docker_service.h"

namespace corvane::remote {

CodeServerExtensionHostService::CodeServerExtensionHostService(CodeServerControllerService& controller)
    : m_controller(controller)
{
}

QCoro::Task<std::optional<QString>> CodeServerExtensionHostService::sharedExtensionsDirectory()
{
    co_return co_await m_controller.sharedExtensionsDirectoryPath();
}

QCoro::Task<> CodeServerExtensionHostService::stopCodeServers()
{
    co_await m_controller.stopAllLocal();
}

QCoro::Task<workspace::ProcessResult> CodeServerExtensionHostService::runInContainer(
    workspace::ProcessContext context, QStringList arguments, std::chrono::milliseconds timeout)
{
    // This local object must outlive the run, which reads its members; awaiting here keeps it in
    // the coroutine's frame until then.
    const CodeServerDockerService docker(std::move(context));
    co_return co_await docker.runEphemeral(std::move(arguments), timeout);
}

} // namespace corvane::remote
