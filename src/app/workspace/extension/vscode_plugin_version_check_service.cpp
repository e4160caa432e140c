/*
 * Decides whether to announce an editor extension update by fetching the homepage manifest and
 * comparing its version with the one passed in. Control runs through a chain of early exits. An
 * exception from the fetch, the parsing or the comparison ends in the log and in the same empty
 * result as "nothing newer".
 */
#include "vscode_plugin_version_check_service.h"

#include "remote_vscode_plugin_version_info.h"

#include "core/qb_logger.h"
#include "core/service_links.h"
#include "core/stack_trace.h"
#include "core/version_compare.h"

namespace corvane::workspace {

VscodePluginVersionCheckService::VscodePluginVersionCheckService(std::chrono::milliseconds manifestTimeLimit)
    : m_homepage(manifestTimeLimit)
{
}

QCoro::Task<std::optional<VscodePluginVersionCheckResult>> VscodePluginVersionCheckService::checkForUpdate(
    std::optional<QString> localVersion)
{
    if (!localVersion || localVersion->isEmpty())
        co_return std::nullopt;
    // Carries the exception out of the handler to the log call below; the returns inside the try
    // block bypass that call.
    std::exception_ptr failure;
    try {
        const std::optional<QJsonObject> manifest
            = co_await m_homepage.fetch(core::corvaneVscodePluginVersionManifestUri());
        if (!manifest)
            co_return std::nullopt;
        const RemoteVscodePluginVersionInfo remote = RemoteVscodePluginVersionInfo::fromJson(*manifest);
        // An equal version gives 0 and counts as no update.
        if (remote.version.isEmpty() || core::compareVersions(remote.version, *localVersion) <= 0)
            co_return std::nullopt;
        co_return VscodePluginVersionCheckResult { *localVersion, remote.version };
    } catch (...) {
        failure = std::current_exception();
    }
    core::QbLogger::error(
        QStringLiteral("[VscodePluginVersionCheck] Version check failed"), failure, core::currentStackTrace());
    co_return std::nullopt;
}

} // namespace corvane::workspace
