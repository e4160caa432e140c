#pragma once

#include "vscode_plugin_version_check_result.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace corvane::workspace {

// What the tool inspection asks of the editor extension's version check
// (VscodePluginVersionCheckService): a result only when the manifest's
// version is strictly newer than the installed one; none also without an
// installed version and on every failure. Never raises.
class ExtensionUpdateCheck {
public:
    virtual ~ExtensionUpdateCheck() = default;
    virtual QCoro::Task<std::optional<VscodePluginVersionCheckResult>> checkForUpdate(
        std::optional<QString> installedVersion)
        = 0;
};

} // namespace corvane::workspace
