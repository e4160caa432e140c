#pragma once

#include <QString>

namespace corvane::workspace {

// The one install lock of the generated scripts: a shell function that runs
// its arguments (a command or a shell function) in a subshell while it holds
// the lock file "${XDG_CACHE_HOME:-$HOME/.cache}/corvane/<lock file>", so
// that scripts running at the same time take turns. Where flock is missing,
// it runs them directly. Its status is the command's (1 when the lock folder
// cannot be made).
class InstallLockScript final {
public:
    static QString function(const QString& functionName, const QString& lockFileName);
};

} // namespace corvane::workspace
