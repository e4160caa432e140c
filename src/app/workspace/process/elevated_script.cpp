#include "elevated_script.h"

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

QString ElevatedScript::userEnvironmentClearing()
{
    // By name: the variables through which a program finds configuration,
    // code or a program of the user's (curl's CURL_HOME, git's GIT_*,
    // Python's PYTHON*, the XDG folders, the temporary folder, the programs
    // a tool starts for the user).
    return QStringLiteral(
        "for corvane_variable in $(compgen -e); do\n"
        "  case \"$corvane_variable\" in\n"
        "    XDG_*|GIT_*|CURL_*|WGETRC|SSL_CERT_*|REQUESTS_CA_BUNDLE|PYTHON*|PERL5*|PERLLIB|RUBY*|GEM_*|BUNDLE_*|"
        "NODE_*|NPM_CONFIG_*|npm_config_*|DOCKER_*|SYSTEMD_*|APT_CONFIG|DEBCONF_*|GNUPGHOME|HOMEBREW_*|LD_*|DYLD_*|"
        "TMPDIR|TMP|TEMP|TEMPDIR|SHELL|TERMINAL|EDITOR|VISUAL|PAGER|LESS*|BROWSER|BASH_ENV|ENV|CDPATH|GLOBIGNORE)\n"
        "      unset \"$corvane_variable\" 2>/dev/null || true ;;\n"
        "  esac\n"
        "done\n"
        "unset corvane_variable");
}

QString ElevatedScript::text(
    const QString& user, const core::SystemPaths& paths, core::Platform platform, const QString& script)
{
    return QStringLiteral("#!/bin/bash\n"
                          "set -euo pipefail\n"
                          "cd /\n")
        + userEnvironmentClearing() + QLatin1Char('\n') + QStringLiteral("export USER=%1\n").arg(core::shellQuote(user))
        + rootSearchPathLine(paths, platform) + QLatin1Char('\n') + script + QLatin1Char('\n');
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
    writeNewElevatedFile(m_logPath, {}, QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace corvane::workspace
