#pragma once

#include <QString>

namespace corvane::workspace {

// A newer cv tool on the homepage than the one installed.
struct CvCliVersionCheckResult {
    QString localVersion; // the installed label as the caller passed it
    QString remoteVersion; // the manifest's label
};

} // namespace corvane::workspace
