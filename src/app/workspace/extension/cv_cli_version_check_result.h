#pragma once

#include <QString>

namespace corvane::workspace {

// A newer cv CLI is published: the installed label the check was given and
// the manifest's label.
struct CvCliVersionCheckResult {
    QString localVersion;
    QString remoteVersion;
};

} // namespace corvane::workspace
