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

    // Root's home folder: the one in user id 0's account entry ("/root"
    // where there is none); /var/root on macOS.
    static QString rootHome(const core::SystemPaths& paths, core::Platform platform);

    // The words that start a command as root from an empty environment: the
    // system's env with "-i", then literals only (root's HOME, the root
    // search path, USER and LOGNAME root, a UTF-8 LANG and the terminal type
    // given). Nothing of the caller's environment reaches the command, also
    // where sudo keeps it (env_keep, env_reset off): no OPENSSL_CONF,
    // SSLKEYLOGFILE, proxy, GCONV_PATH, XDG_*, CURL_HOME or any other
    // variable through which a program would read something of the user's.
    static QStringList emptyEnvironment(
        const core::SystemPaths& paths, core::Platform platform, const QString& terminalType = QStringLiteral("dumb"));

    // How the root calls of a script that runs as the user reach sudo.
    enum class Password {
        // Cached rights only ("sudo -n"): a script whose output nobody
        // answers.
        cachedOnly,
        // sudo may ask in the terminal the script runs in.
        mayAsk,
    };
    // The bash function corvane_root: runs its arguments as root. Where the
    // script runs as root already (text(), whose environment is root's
    // literals), directly; else through the system's sudo with "-H", from
    // the empty environment (emptyEnvironment) and the root folder as
    // working folder (not the app's).
    static QString rootCallFunction(const core::SystemPaths& paths, core::Platform platform, Password password);

    // The script that runs as root: "set -euo pipefail", the root folder as
    // working folder, USER (the user's account name), the root search path,
    // then the caller's script. It runs from an empty environment: the
    // terminal's sudo starts it through emptyEnvironment, as the macOS
    // dialog does; pkexec gives it an environment of its own (root's HOME,
    // the system's PATH, the locale and the display), none of whose values
    // names a place of the user's except the X authority file. A path of
    // the user's is written into the caller's script as a literal. Every
    // value is single-quoted.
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
