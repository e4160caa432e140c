/*
 * Compares the installed cv label with the homepage manifest's and returns both only when the
 * manifest's is newer. A check runs from the fetched JSON object through RemoteCvCliVersionInfo,
 * which forms the label, to isUpdateAvailable. Being up to date and failing to check give the same
 * empty result; only a thrown failure is also logged.
 */
#include "cv_cli_version_check_service.h"

#include "remote_cv_cli_version_info.h"

#include "core/qb_logger.h"
#include "core/service_links.h"
#include "core/stack_trace.h"
#include "core/version_compare.h"

namespace corvane::workspace {

CvCliVersionCheckService::CvCliVersionCheckService(std::chrono::milliseconds manifestTimeLimit)
    : m_homepage(manifestTimeLimit)
{
}

QCoro::Task<std::optional<CvCliVersionCheckResult>> CvCliVersionCheckService::checkForUpdate(
    std::optional<QString> localVersion)
{
    if (!localVersion || localVersion->isEmpty())
        co_return std::nullopt;
    // Carries the exception to the log call after the handler, which is reached only when
    // something was thrown, as the try block returns on each path.
    std::exception_ptr failure;
    try {
        const std::optional<QJsonObject> manifest = co_await m_homepage.fetch(core::corvaneCvCliVersionManifestUri());
        if (!manifest)
            co_return std::nullopt;
        const QString remote = RemoteCvCliVersionInfo::fromJson(*manifest).label();
        if (remote.isEmpty() || !isUpdateAvailable(*localVersion, remote))
            co_return std::nullopt;
        co_return CvCliVersionCheckResult { *localVersion, remote };
    } catch (...) {
        failure = std::current_exception();
    }
    core::QbLogger::error(
        QStringLiteral("[CvCliVersionCheck] Version check failed"), failure, core::currentStackTrace());
    co_return std::nullopt;
}

bool CvCliVersionCheckService::isUpdateAvailable(const QString& local, const QString& remote)
{
    if (local == remote)
        return false;
    const QStringList localParts = local.split(QLatin1Char('-'));
    const QStringList remoteParts = remote.split(QLatin1Char('-'));
    if (localParts.size() == 2 && remoteParts.size() == 2) {
        if (localParts.first() == remoteParts.first())
            return core::readVersionNumber(remoteParts.last()) > core::readVersionNumber(localParts.last());
        // 1.8.0-3 is newer than 1.7.0-88, although its build number is lower.
        return core::compareVersions(remoteParts.first(), localParts.first()) > 0;
    }
    // With 1.7.0 installed and 1.7.0-5 offered, the last piece "0-5" reads 0, so this is no
    // update.
    return core::compareVersions(remote, local) > 0;
}

} // namespace corvane::workspace
