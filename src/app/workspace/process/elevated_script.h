#pragma once

#include "core/host_platform.h"
#include "core/system_paths.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace corvane::workspace {

// The files of one run with administrator rights: the script (and a log for
// its output where the runner cannot read it directly) in a private folder
// (mode 0700, a name nobody can guess) in the temporary folder. Both go with
// this object, whatever the run's outcome.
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

    // The script that runs as root: "set -euo pipefail", the user's HOME and
    // USER, the root search path, then the caller's script. Every value is
    // single-quoted.
    static QString text(const QString& home, const QString& user, const core::SystemPaths& paths,
        core::Platform platform, const QString& script);

    // Creates the folder and writes the script; raises core::AppException
    // when it cannot. withLog: an empty log file beside it.
    ElevatedScript(const QString& scriptText, bool withLog);
    Q_DISABLE_COPY_MOVE(ElevatedScript)

    // The private folder, for further files of the run.
    QString folder() const { return m_folder.path(); }
    const QString& scriptPath() const { return m_scriptPath; }
    const QString& logPath() const { return m_logPath; }

private:
    QTemporaryDir m_folder;
    QString m_scriptPath;
    QString m_logPath;
};

} // namespace corvane::workspace
