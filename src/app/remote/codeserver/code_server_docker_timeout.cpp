/*
 * Puts the limit into the message in whole seconds, cut off rather than rounded (1500 ms reads as
 * "1s"), and keeps the exact value for timeout().
 */
#include "code_server_docker_timeout.h"

namespace corvane::remote {

CodeServerDockerTimeout::CodeServerDockerTimeout(std::chrono::milliseconds timeout)
    : core::AppException(QStringLiteral("Code-Server-Docker-Kommando hat das Zeitlimit von %1s überschritten.")
                             .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()))
    , m_timeout(timeout)
{
}

} // namespace corvane::remote
