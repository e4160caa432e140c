#pragma once

#include "workspace/extension/code_server_extension_host.h"

namespace corvane::remote {

class CodeServerControllerService;

// The editor extension's view of code-server: the controller's shared
// extensions folder and its local instances, and a run in code-server's
// container.
class CodeServerExtensionHostService final : public workspace::CodeServerExtensionHost {
public:
    explicit CodeServerExtensionHostService(CodeServerControllerService& controller);

    QCoro::Task<std::optional<QString>> sharedExtensionsDirectory() override;
    QCoro::Task<> stopCodeServers() override;
    QCoro::Task<workspace::ProcessResult> runInContainer(
        workspace::ProcessContext context, QStringList arguments, std::chrono::milliseconds timeout) override;

private:
    CodeServerControllerService& m_controller;
};

} // namespace corvane::remote
