/*
 * Builds the text and the words with which commands run as root, and keeps a log file for the
 * output of such a run. The search path and root's home feed emptyEnvironment, whose words
 * rootCallFunction quotes into a bash function; text() writes the search path straight into a
 * whole script. These builders are static and start no process. Only an object of the class
 * touches the temporary folder: its constructor makes folder and log, and the end of the object
 * removes both.
 */
#include "elevated_script.h"

#include "shell_word.h"

#include "core/account_name.h"
#include "core/app_exception.h"
#include "core/shell_quote.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace corvane::workspace {

namespace {

const QString elevatedFilePrefix = QStringLiteral("corvane-app-elevated-");

class ElevatedRunError : public core::AppException {
public:
    using core::AppException::AppException;
};

// Creates the file anew (never through an existing name) with only the
// owner's rights.
void writeNewElevatedFile(const QString& path, const QByteArray& contents, QFile::Permissions permissions)
{
    QFile file(path);
    // The rights are narrowed before the first byte is written, so the contents never lie in the
    // file under wider ones. A short write counts as a failure, and flush brings out an error that
    // buffering would hide.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || !file.setPermissions(permissions)
        || file.write(contents) != contents.size() || !file.flush()) {
        throw ElevatedRunError(
            QStringLiteral("Datei für die Ausführung mit Administratorrechten konnte nicht angelegt werden: %1")
                .arg(file.errorString()));
    }
}

} // namespace

QString ElevatedScript::rootSearchPath(const core::SystemPaths& paths, core::Platform platform)
{
    QStringList folders
        = { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/bin") };
    if (platform != core::Platform::macOs)
        folders.prepend(QStringLiteral("/usr/local/sbin"));
    for (QString& folder : folders)
        folder = paths.path(folder);
    return folders.join(QLatin1Char(':'));
}

QString ElevatedScript::rootSearchPathLine(const core::SystemPaths& paths, core::Platform platform)
{
    return QStringLiteral("export PATH=") + core::shellQuote(rootSearchPath(paths, platform));
}

QString ElevatedScript::rootHome(const core::SystemPaths& paths, core::Platform platform)
{
    if (platform == core::Platform::macOs)
        return paths.path(QStringLiteral("/var/root"));
    // An answer that is not an absolute path, an empty one included, gives way to /root.
    const QString home = core::rootAccountHome();
    return paths.path(home.startsWith(QLatin1Char('/')) ? home : QStringLiteral("/root"));
}

QStringList ElevatedScript::emptyEnvironment(
    const core::SystemPaths& paths, core::Platform platform, const QString& terminalType)
{
    const QString language
        = platform == core::Platform::macOs ? QStringLiteral("en_US.UTF-8") : QStringLiteral("C.UTF-8");
    return { paths.path(QStringLiteral("/usr/bin/env")), QStringLiteral("-i"),
        QStringLiteral("HOME=") + rootHome(paths, platform), QStringLiteral("PATH=") + rootSearchPath(paths, platform),
        QStringLiteral("USER=root"), QStringLiteral("LOGNAME=root"), QStringLiteral("LANG=") + language,
        QStringLiteral("TERM=") + terminalType };
}

QString ElevatedScript::rootCallFunction(const core::SystemPaths& paths, core::Platform platform, Password password)
{
    QStringList environment;
    for (const QString& word : emptyEnvironment(paths, platform))
        environment << shellWord(word);
    const QString sudo = shellWord(paths.path(QStringLiteral("/usr/bin/sudo")))
        + (password == Password::cachedOnly ? QStringLiteral(" -n -H") : QStringLiteral(" -H"));
    // The subshell keeps "cd /" from moving the calling script, and && stops the call when the
    // change fails. When id prints nothing, the comparison with 0 fails and the call goes through
    // sudo. One arg call fills in all three values, so a percent sign inside one of them is not
    // taken for a placeholder.
    return QStringLiteral("corvane_root() {\n"
                          "  if [ \"$(%1 -u 2>/dev/null)\" = 0 ]; then\n"
                          "    \"$@\"\n"
                          "  else\n"
                          "    (cd / && exec %3 %2 \"$@\")\n"
                          "  fi\n"
                          "}\n")
        .arg(shellWord(paths.path(QStringLiteral("/usr/bin/id"))), environment.join(QLatin1Char(' ')), sudo);
}

QString ElevatedScript::text(
    const QString& user, const core::SystemPaths& paths, core::Platform platform, const QString& script)
{
    // USER is filled in before the script is appended, so that a %1 in the caller's text stays as
    // it is.
    return QStringLiteral("#!/bin/bash\n"
                          "set -euo pipefail\n"
                          "cd /\n")
        + QStringLiteral("export USER=%1\n").arg(core::shellQuote(user)) + rootSearchPathLine(paths, platform)
        + QLatin1Char('\n') + script + QLatin1Char('\n');
}

ElevatedScript::ElevatedScript()
    : m_folder(QDir::tempPath() + QLatin1Char('/') + elevatedFilePrefix + QStringLiteral("XXXXXX"))
{
    if (!m_folder.isValid()) {
        throw ElevatedRunError(
            QStringLiteral("Ordner für die Ausführung mit Administratorrechten konnte nicht angelegt werden: %1")
                .arg(m_folder.errorString()));
    }
    m_logPath = m_folder.path() + QLatin1Char('/') + elevatedFilePrefix
        + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".log");
    // If this throws, m_folder is already built, and its destructor removes the folder.
    writeNewElevatedFile(m_logPath, {}, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace corvane::workspace
