#pragma once

#include "workspace/process/process_context.h"
#include "workspace/process/process_result.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace corvane::remote {

struct CodeServerDockerLimits {
    // The daemon test; the docker command is ended when it runs longer.
    std::chrono::milliseconds daemonProbe = std::chrono::seconds(8);
    // Between SIGTERM and SIGKILL when a command runs past its limit.
    std::chrono::milliseconds terminationGrace = std::chrono::milliseconds(500);
};

// Runs one code-server command line (listing or installing extensions) in a
// one-shot container of the code-server image instead of a code-server on
// this computer. Keeps no state.
class CodeServerDockerService final {
public:
    static inline const QString image = QStringLiteral("codercom/code-server:latest");

    explicit CodeServerDockerService(
        workspace::ProcessContext context = workspace::ProcessContext(), CodeServerDockerLimits limits = {});

    // The command in a container, with the host folders it names mounted.
    // Without the docker program: exit code 127 and "Docker CLI nicht
    // gefunden"; without a reachable daemon: exit code 1 and a hint to start
    // Docker Desktop; nothing is run then. A command past its limit is ended
    // (SIGTERM, SIGKILL after the grace) and raises CodeServerDockerTimeout;
    // a docker program that cannot start raises ProcessStartError.
    QCoro::Task<workspace::ProcessResult> runEphemeral(QStringList arguments, std::chrono::milliseconds timeout) const;
    QCoro::Task<bool> isDockerDaemonReachable() const;
    QCoro::Task<std::optional<QString>> resolveDockerExecutable() const;

private:
    QStringList dockerCliCandidates() const;

    workspace::ProcessContext m_context;
    CodeServerDockerLimits m_limits;
};

} // namespace corvane::remote
