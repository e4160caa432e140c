/*
 * Decides whether a newer release exists and which download fits this machine. A check fetches the
 * manifest, compares its version and build with the running app's, then picks an asset by
 * platform, architecture and installer type. The two results are independent, so an update can be
 * reported without an asset. Exceptions during a check are logged and end as an empty result, so
 * callers cannot tell a failure from a missing manifest.
 */
#include "app_version_check_service.h"

#include "core/app_version_info.h"
#include "core/qb_logger.h"
#include "core/service_links.h"
#include "core/stack_trace.h"
#include "core/version_compare.h"

#include <QSysInfo>

namespace corvane::update {

AppVersionCheckService::AppVersionCheckService(std::chrono::milliseconds manifestTimeLimit, core::Platform platform)
    : m_homepage(manifestTimeLimit)
    , m_platform(platform)
{
}

QCoro::Task<std::optional<AppVersionCheckResult>> AppVersionCheckService::checkVersionStatus()
{
    std::exception_ptr failure;
    try {
        const std::optional<RemoteAppVersionInfo> remote = co_await fetchRemoteVersion();
        // Without a version there is nothing to compare; this ends quietly, while an exception is
        // logged below.
        if (!remote || remote->version.isEmpty())
            co_return std::nullopt;
        bool readable = false;
        qint64 currentBuild = core::AppVersionInfo::buildNumber().trimmed().toLongLong(&readable, 10);
        // With 0 and equal versions, any remote build above 0 counts as an update.
        if (!readable)
            currentBuild = 0;
        AppVersionCheckResult result;
        result.currentVersionLabel = core::AppVersionInfo::versionLabel();
        result.latestVersionLabel = remote->versionLabel;
        result.updateAvailable
            = isUpdateAvailable(currentBuild, core::AppVersionInfo::version(), remote->build, remote->version);
        result.asset = selectBestAsset(remote->assets, currentArchKey(), m_platform);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    core::QbLogger::error(QStringLiteral("[AppVersionCheck] Version check failed"), failure, core::currentStackTrace());
    co_return std::nullopt;
}

QCoro::Task<std::optional<AppVersionCheckResult>> AppVersionCheckService::checkForUpdate()
{
    std::optional<AppVersionCheckResult> result = co_await checkVersionStatus();
    if (!result || !result->updateAvailable)
        co_return std::nullopt;
    co_return result;
}

std::optional<RemoteAppUpdateAsset> AppVersionCheckService::selectBestAsset(
    const QList<RemoteAppUpdateAsset>& assets, const QString& archKey, core::Platform platform)
{
    // An architecture that archKeyOf does not recognise arrives here as an empty key and gets no
    // download.
    if (archKey.isEmpty())
        return std::nullopt;
    // What the installer takes on each platform: the Linux build installs
    // no download of its own yet.
    const auto installable = [platform](AppUpdateInstallerType::Value type) {
        return platform == core::Platform::macOs && type == AppUpdateInstallerType::dmg;
    };
    const QString key = platformKey(platform);
    // The first match in manifest order wins, and platform and architecture must match exactly,
    // including case.
    for (const RemoteAppUpdateAsset& asset : assets) {
        if (asset.platform == key && asset.arch == archKey && installable(asset.installerType))
            return asset;
    }
    return std::nullopt;
}

QString AppVersionCheckService::platformKey(core::Platform platform)
{
    return platform == core::Platform::macOs ? QStringLiteral("macos") : QStringLiteral("linux");
}

bool AppVersionCheckService::isUpdateAvailable(
    qint64 currentBuild, const QString& currentVersion, qint64 remoteBuild, const QString& remoteVersion)
{
    // The version decides first and the build only breaks a tie: remote 1.9 build 90 does not
    // replace 2.0 build 5, but 2.0 build 6 does.
    const int comparison = core::compareVersions(remoteVersion, currentVersion);
    if (comparison != 0)
        return comparison > 0;
    return remoteBuild > currentBuild;
}

QString AppVersionCheckService::currentArchKey()
{
    // This is the architecture the Qt libraries were built for, not the processor's, so an x86-64
    // build running translated on an ARM Mac keeps getting x64 downloads.
    return archKeyOf(QSysInfo::buildCpuArchitecture());
}

QString AppVersionCheckService::archKeyOf(const QString& architecture)
{
    const QString name = architecture.toLower();
    if (name.contains(QLatin1String("arm64")))
        return QStringLiteral("arm64");
    // Qt names the x86-64 build "x86_64", which holds no "x64".
    if (name.contains(QLatin1String("x64")) || name.contains(QLatin1String("x86_64")))
        return QStringLiteral("x64");
    return {};
}

QCoro::Task<std::optional<RemoteAppVersionInfo>> AppVersionCheckService::fetchRemoteVersion()
{
    const std::optional<QJsonObject> manifest = co_await m_homepage.fetch(core::corvaneLocalClientVersionManifestUri());
    if (!manifest)
        co_return std::nullopt;
    co_return RemoteAppVersionInfo::fromJson(*manifest);
}

} // namespace corvane::update
