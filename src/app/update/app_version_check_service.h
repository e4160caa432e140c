#pragma once

#include "app_version_check_result.h"
#include "remote_app_version_info.h"
#include "update_roles.h"

#include "core/host_platform.h"
#include "session/homepage_manifest_client.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::update {

// Tells whether the homepage offers a newer version of the app than the one
// running, and which download fits this machine. Keeps no state between
// calls; each call fetches the manifest anew.
class AppVersionCheckService final : public UpdateCheck, public VersionStatusCheck {
public:
    // platform: whose downloads fit (tests choose).
    explicit AppVersionCheckService(
        std::chrono::milliseconds manifestTimeLimit = session::HomepageManifestClient::defaultTimeLimit,
        core::Platform platform = core::hostPlatform());
    Q_DISABLE_COPY_MOVE(AppVersionCheckService)

    // The comparison of the manifest with the running version, whether or
    // not it is newer. None when the manifest is missing or has no version,
    // and on any error, which is logged. Never raises.
    QCoro::Task<std::optional<AppVersionCheckResult>> checkVersionStatus() override;
    // checkVersionStatus(), but only when an update is available.
    QCoro::Task<std::optional<AppVersionCheckResult>> checkForUpdate() override;

    // The first asset for this platform ("macos", "linux") and the
    // architecture that the app's installer can install here (a disk image
    // on macOS; on Linux none yet, so the screens offer the download page
    // and nothing is downloaded); none when the architecture key is empty.
    static std::optional<RemoteAppUpdateAsset> selectBestAsset(const QList<RemoteAppUpdateAsset>& assets,
        const QString& archKey = currentArchKey(), core::Platform platform = core::hostPlatform());
    // The manifest's name of the platform.
    static QString platformKey(core::Platform platform);
    // A higher remote version, or the same version with a higher build.
    static bool isUpdateAvailable(
        qint64 currentBuild, const QString& currentVersion, qint64 remoteBuild, const QString& remoteVersion);
    // "arm64", "x64" or empty, from the architecture this build was made for.
    static QString currentArchKey();
    // The key of an architecture name as Qt gives it ("x86_64" is "x64").
    static QString archKeyOf(const QString& architecture);

private:
    QCoro::Task<std::optional<RemoteAppVersionInfo>> fetchRemoteVersion();

    session::HomepageManifestClient m_homepage;
    core::Platform m_platform;
};

} // namespace corvane::update
