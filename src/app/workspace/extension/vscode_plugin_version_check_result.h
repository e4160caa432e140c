#pragma once

#include <QString>

namespace corvane::workspace {

// A newer editor extension is published: the installed version the check
// was given and the manifest's version.
struct VscodePluginVersionCheckResult {
    QString localVersion;
    QString remoteVersion;
};

} // namespace corvane::workspace
