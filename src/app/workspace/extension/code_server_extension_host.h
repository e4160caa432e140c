#pragma once

#include "workspace/process/process_context.h"
#include "workspace/process/process_result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::workspace {

// What the editor extension needs of code-server, which remote development
// runs: its shared extensions folder, stopping every local instance before
// the extension is replaced, and a run in code-server's container. Remote
// development registers its implementation in the service registry; without
// one the extension finds no code-server folder, stops nothing and has no
// container.
class CodeServerExtensionHost {
public:
    virtual ~CodeServerExtensionHost() = default;

    virtual QCoro::Task<std::optional<QString>> sharedExtensionsDirectory() = 0;
    virtual QCoro::Task<> stopCodeServers() = 0;
    virtual QCoro::Task<ProcessResult> runInContainer(
        ProcessContext context, QStringList arguments, std::chrono::milliseconds timeout)
        = 0;
};

} // namespace corvane::workspace
