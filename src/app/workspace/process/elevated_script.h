#pragma once

#include "core/host_platform.h"
#include "core/system_paths.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace corvane::workspace {

// What runs with administrator rights: the script's text as root runs it,
// and, where the runner cannot read root's output directly, a log for it in
// a private folder (mode 0700, a name nobody can guess) in the temporary
// folder, which goes with this object whatever the run's outcome. The script
// itself never goes into a file: root gets it as an argument, which no
// process of the user's can change while the password dialog waits.
class ElevatedScript final {
public:
    // Where a script that runs as root looks for its commands: the system's
    // own folders only, none that the user can write, as sudo's secure_path
    // does (a program the user installed, Homebrew's among them, never runs
    // as root). Linux: /usr/local/sbin:/usr/sbin:/sbin:/usr/bin:/bin. macOS
    // the same without /usr/local/sbin, which Homebrew gives to the user on
    // an Intel Mac.
    static QString rootSearchPath(const core::SystemPaths& paths, core::Platform platform);
    // "export PATH=" and that search path, single-quoted.
    static QString rootSearchPathLine(const core::SystemPaths& paths, core::Platform platform);

    // Bash code that unsets every exported variable through which a program
    // run as root would read configuration, code or a program of the
    // user's: XDG_*, GIT_*, CURL_*, PYTHON*, TMPDIR, SHELL, EDITOR and their
    // kind. A sudo that keeps the caller's environment (HOME in env_keep,
    // env_reset off) would hand them to root.
    static QString userEnvironmentClearing();

    // The script that runs as root: "set -euo pipefail", the root folder as
    // working folder, the user's configuration variables unset
    // (userEnvironmentClearing), USER (the user's account name), the root
    // search path, then the caller's script. HOME stays root's own (the one
    // pkexec and "sudo -H" set): a program run as root reads no
    // configuration of the user's. A path of the user's is written into the
    // caller's script as a literal. Every value is single-quoted.
    static QString text(
        const QString& user, const core::SystemPaths& paths, core::Platform platform, const QString& script);

    // Creates the folder and an empty log file in it; raises
    // core::AppException when it cannot.
    ElevatedScript();
    Q_DISABLE_COPY_MOVE(ElevatedScript)

    const QString& logPath() const { return m_logPath; }

private:
    QTemporaryDir m_folder;
    QString m_logPath;
};

} // namespace corvane::workspace
