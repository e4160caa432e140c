#pragma once

#include <QString>

namespace corvane::workspace {

// A newer editor extension on the homepage than the one installed.
struct VscodePluginVersionCheckResult {
    QString localVersion; // as the caller passed it
    QString remoteVersion; // as the manifest gives it
};

} // namespace corvane::workspace
