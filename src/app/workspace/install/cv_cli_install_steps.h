#pragma once

#include "install_step.h"

#include "core/system_paths.h"

#include <QString>

#include <functional>

namespace corvane::workspace {

// The install steps of the cv CLI: the install (or update) script and the
// shell set-up that puts ~/.local/bin on the default shell's search path.
//
// The install script reads the platform's download address from the version
// manifest, accepts HTTPS addresses only, signs the download ad hoc on macOS
// (the quarantine and Apple Silicon's signature cache kill unsigned or
// replaced executables with "Killed: 9"), checks that it starts, and only
// then swaps it in for the old cv with a rename inside ~/.local/bin: a
// failure at any point leaves the old cv in place. Installs and PATH set-ups
// of scripts running at the same time (start-up, clone, install queue) take
// turns on a lock.
class CvCliInstallSteps final {
public:
    using ManifestUrl = std::function<QString()>;

    static inline const QString installLabel = QStringLiteral("cv CLI installieren");
    static inline const QString updateLabel = QStringLiteral("cv CLI aktualisieren");
    static inline const QString shellPathLabel = QStringLiteral("cv CLI in der Standard-Shell einrichten");

    // The manifest address is asked each time an install step is built.
    CvCliInstallSteps(core::SystemPaths paths, ManifestUrl manifestUrl);

    InstallStep installStep(const QString& label) const;
    InstallStep ensureShellPathStep() const;
    // "cv CLI aktualisieren", then the shell set-up.
    InstallSteps updateSteps() const;

    // The shell set-up functions: _cv_cli_ensure_shell_path, its wrapper
    // _unix_ensure_local_bin_in_path and _cv_cli_locked, which runs a
    // command under the cv CLI's install lock. Other scripts (code-server)
    // reuse them.
    QString shellPathFunctions() const;

private:
    core::SystemPaths m_paths;
    ManifestUrl m_manifestUrl;
};

} // namespace corvane::workspace
