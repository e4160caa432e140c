#pragma once

#include "cv_cli_update_check.h"
#include "cv_cli_version_check_result.h"

#include "session/homepage_manifest_client.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::workspace {

// Tells whether the homepage announces a newer cv tool than the installed
// one. Labels are a version or a version, "-" and a build number (1.7.0-88).
// Keeps no state; each call fetches the manifest anew.
class CvCliVersionCheckService final : public CvCliUpdateCheck {
public:
    explicit CvCliVersionCheckService(
        std::chrono::milliseconds manifestTimeLimit = session::HomepageManifestClient::defaultTimeLimit);
    Q_DISABLE_COPY_MOVE(CvCliVersionCheckService)

    // A result only when the manifest's label is newer (isUpdateAvailable).
    // None without an installed label (nothing is fetched), without a
    // manifest or label, and on any failure, which is logged. Never raises.
    QCoro::Task<std::optional<CvCliVersionCheckResult>> checkForUpdate(std::optional<QString> localVersion) override;

    // Two labels of version and build: the builds decide between equal
    // versions, else the versions. Any other pair: the whole labels by the
    // version rule (a last piece such as "0-41" reads 0).
    static bool isUpdateAvailable(const QString& local, const QString& remote);

private:
    session::HomepageManifestClient m_homepage;
};

} // namespace corvane::workspace
