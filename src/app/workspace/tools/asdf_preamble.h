#pragma once

#include "workspace/process/homebrew_shell.h"

#include <QString>

namespace corvane::workspace {

// The common head of every generated script that uses asdf: the asdf data
// folder and its bin and shims folders on PATH, the Homebrew environment, the
// function _cv_with_asdf_install_lock (runs its arguments under flock on
// "${XDG_CACHE_HOME:-$HOME/.cache}/corvane/asdf-install.lock" where flock
// exists, so that asdf installs of scripts running at the same time take
// turns), optionally the Homebrew install of a missing asdf, and Homebrew's
// asdf "libexec/bin" first on PATH. It does not end the script when asdf is
// still missing: each script decides that itself.
class AsdfPreamble final {
public:
    enum class MissingAsdf {
        // "command -v asdf || brew install asdf": install and removal steps.
        installWithHomebrew,
        // Leave it missing: read-only probes never install anything.
        leaveMissing,
    };

    explicit AsdfPreamble(HomebrewShell homebrew);

    QString script(MissingAsdf missingAsdf) const;

    static inline const QString installLockFunctionName = QStringLiteral("_cv_with_asdf_install_lock");

private:
    HomebrewShell m_homebrew;
};

} // namespace corvane::workspace
