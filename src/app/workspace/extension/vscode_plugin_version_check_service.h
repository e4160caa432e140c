#pragma once

#include "extension_update_check.h"
#include "vscode_plugin_version_check_result.h"

#include "session/homepage_manifest_client.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace corvane::workspace {

// Tells whether the homepage announces a newer Corvane editor extension than
// the installed one. Keeps no state; each call fetches the manifest anew.
class VscodePluginVersionCheckService final : public ExtensionUpdateCheck {
public:
    explicit VscodePluginVersionCheckService(
        std::chrono::milliseconds manifestTimeLimit = session::HomepageManifestClient::defaultTimeLimit);
    Q_DISABLE_COPY_MOVE(VscodePluginVersionCheckService)

    // A result only when the manifest's version is strictly higher than the
    // installed one. None without an installed version (nothing is fetched),
    // without a manifest or version, and on any failure, which is logged.
    // Never raises.
    QCoro::Task<std::optional<VscodePluginVersionCheckResult>> checkForUpdate(
        std::optional<QString> localVersion) override;

private:
    session::HomepageManifestClient m_homepage;
};

} // namespace corvane::workspace
