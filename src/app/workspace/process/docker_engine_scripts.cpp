/*
 * Builds the shell scripts that find out the state of a Docker engine run by systemd and that
 * bring it closer to ready; no script is run here. readingFor() looks up docker and builds the
 * state script, whose exit code is one of the states. remedyFor() turns such a state into a script
 * that changes the system and a test that tells whether the change took hold. The scripts that
 * need root start with asRootFunction(), because their later lines call corvane_root.
 */
#include "docker_engine_scripts.h"

#include "elevated_script.h"
#include "executable_lookup.h"
#include "shell_word.h"

#include "core/shell_quote.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <utility>

namespace corvane::workspace {

namespace {

// Starts the service; the tail of the start and install scripts.
const QString startService
    = QStringLiteral("if ! command -v systemctl >/dev/null 2>&1; then\n"
                     "  echo \"systemctl nicht gefunden: Der Docker-Dienst lässt sich hier nicht starten.\"\n"
                     "  exit 1\n"
                     "fi\n"
                     "echo \"Starte den Docker-Dienst (systemctl start docker)...\"\n"
                     "if ! corvane_root systemctl start docker; then\n"
                     "  echo \"Der Docker-Dienst konnte nicht gestartet werden.\"\n"
                     "  exit 1\n"
                     "fi\n"
                     "echo \"Docker-Dienst gestartet.\"\n");

struct NamedState {
    int state;
    const char* name;
};
// Serves the translation in both directions and isState(). A state left out here would be shown as
// a bare number and not be recognised as a state. The array size has to match the list: a larger
// one would add entries with a null name, which the loops below would read.
constexpr std::array<NamedState, 6> stateNames { {
    { DockerEngineScripts::ready, "ready" },
    { DockerEngineScripts::noAccess, "no-access" },
    { DockerEngineScripts::loginNeeded, "login-needed" },
    { DockerEngineScripts::notRunning, "not-running" },
    { DockerEngineScripts::missing, "missing" },
    { DockerEngineScripts::cannotInstall, "cannot-install" },
} };

} // namespace

DockerEngineScripts::DockerEngineScripts(core::SystemPaths paths)
    : m_paths(std::move(paths))
{
}

QString DockerEngineScripts::word(const QString& absolutePath) const
{
    return shellWord(m_paths.path(absolutePath));
}

QString DockerEngineScripts::asRootFunction() const
{
    // The same search path as root and, with cached rights, as the user:
    // the script's commands are the system's. Each root call starts from an
    // empty environment, so nothing of the user's reaches root through a
    // sudo that keeps the caller's environment.
    return ElevatedScript::rootSearchPathLine(m_paths, core::Platform::otherUnix) + QLatin1Char('\n')
        + ElevatedScript::rootCallFunction(m_paths, core::Platform::otherUnix, ElevatedScript::Password::cachedOnly);
}

// The user's name is passed to id on purpose: with a name, id reads the group database, while
// without one it reports the groups of the running process, which lack a membership added a moment
// ago. Whole names are compared, so a group docker-users does not match. If id fails, the list is
// empty and the test ends with 1.
QString DockerEngineScripts::inGroupTest() const
{
    return QStringLiteral("corvane_user=\"$(%1 -un 2>/dev/null)\"\n"
                          "for corvane_group in $(%1 -nG \"$corvane_user\" 2>/dev/null); do\n"
                          "  [ \"$corvane_group\" = docker ] && exit 0\n"
                          "done\n"
                          "exit 1\n")
        .arg(word(QStringLiteral("/usr/bin/id")));
}

QString DockerEngineScripts::serviceActiveTest() const
{
    return QStringLiteral("systemctl is-active --quiet docker\n");
}

// Both parts are needed: a docker command alone does not mean that the service runs. The exit
// status of systemctl becomes that of the test.
QString DockerEngineScripts::installedTest() const
{
    return QStringLiteral("command -v docker >/dev/null 2>&1 || exit 1\n") + serviceActiveTest();
}

// Each remedy carries the message before it, the script, the test for afterwards and the message
// for a failed test. States without one need something no script here can give, such as a new
// login or a supported package manager; ready and unknown codes have none either. One remedy may
// lead to the next state: installScript() does not touch the group docker, so a later reading can
// still give noAccess.
std::optional<DockerEngineScripts::Remedy> DockerEngineScripts::remedyFor(int state) const
{
    switch (state) {
    case noAccess:
        return Remedy { QStringLiteral("Docker-Zugriff wird eingerichtet."), accessScript(), inGroupTest(),
            QStringLiteral("Der Benutzer ist danach nicht in der Gruppe docker: Die Änderung hat nicht gewirkt.") };
    case notRunning:
        return Remedy { QStringLiteral("Der Docker-Dienst wird gestartet."), startScript(), serviceActiveTest(),
            QStringLiteral("Der Docker-Dienst läuft nach dem Start nicht.") };
    case missing:
        return Remedy { QStringLiteral("Docker wird installiert."), installScript(), installedTest(),
            QStringLiteral("Docker ist nach der Installation nicht bereit: Der docker-Befehl fehlt oder der "
                           "Docker-Dienst läuft nicht.") };
    default:
        return std::nullopt;
    }
}

QString DockerEngineScripts::stateName(int state)
{
    for (const NamedState& named : stateNames) {
        if (named.state == state)
            return QString::fromLatin1(named.name);
    }
    // An unknown code such as 127 becomes "127", which stateNamed() does not turn back into a
    // number.
    return QString::number(state);
}

std::optional<int> DockerEngineScripts::stateNamed(const QString& name)
{
    for (const NamedState& named : stateNames) {
        if (name == QLatin1String(named.name))
            return named.state;
    }
    return std::nullopt;
}

// Separates the codes the state script chooses itself from others a shell may end with, such as
// 127 for a command not found.
bool DockerEngineScripts::isState(int exitCode)
{
    return std::any_of(stateNames.cbegin(), stateNames.cend(),
        [exitCode](const NamedState& named) { return named.state == exitCode; });
}

// The lookup is held by reference across the suspension, so it and this object must live until the
// task is done. The path found and the script built from it are returned together, so they
// describe the same docker.
QCoro::Task<DockerEngineScripts::StateReading> DockerEngineScripts::readingFor(
    const ExecutableLookup& lookup, std::chrono::milliseconds engineLimit) const
{
    StateReading reading;
    reading.docker = co_await lookup.resolveExecutable(QStringLiteral("docker"));
    reading.script = stateScript(reading.docker, engineLimit);
    co_return reading;
}

// The checks go from the most basic to the most specific: no docker command, an engine that
// answers, a refused access, and whatever remains counts as notRunning. With a docker found at
// /opt/x/bin/docker, /opt/x/bin is put at the front of the search path, so the checks use that
// very program. Without one, the search path of the shell decides.
QString DockerEngineScripts::stateScript(
    const std::optional<QString>& docker, std::chrono::milliseconds engineLimit) const
{
    // In "2>&1 >/dev/null" the order matters: errors go into the variable and normal output is
    // dropped; reversed, both would be lost. When timeout stops docker info, there is no
    // permission message, so the state becomes notRunning. A refused user whom the database
    // already lists in the group gets loginNeeded, since running sessions keep their old groups.
    // The package managers must be the ones installScript() knows, or missing would offer an
    // installation that cannot work.
    QString script = QStringLiteral(
        "corvane_user=\"$(%1 -un 2>/dev/null)\"\n"
        "corvane_docker_info() {\n"
        "  if command -v timeout >/dev/null 2>&1; then\n"
        "    timeout %2 docker info --format '{{.ServerVersion}}'\n"
        "  else\n"
        "    docker info --format '{{.ServerVersion}}'\n"
        "  fi\n"
        "}\n"
        "if ! command -v docker >/dev/null 2>&1; then\n"
        "  for corvane_manager in apt-get dnf zypper pacman; do\n"
        "    if command -v \"$corvane_manager\" >/dev/null 2>&1; then\n"
        "      echo \"Docker ist nicht installiert: Installation über $corvane_manager.\"\n"
        "      exit %3\n"
        "    fi\n"
        "  done\n"
        "  echo \"Docker ist nicht installiert, und hier gibt es keinen unterstützten Paketmanager "
        "(apt-get, dnf, zypper oder pacman).\"\n"
        "  exit %4\n"
        "fi\n"
        "if corvane_error=\"$(corvane_docker_info 2>&1 >/dev/null)\"; then\n"
        "  echo \"Docker-Engine läuft.\"\n"
        "  docker --version\n"
        "  exit 0\n"
        "fi\n"
        "case \"$corvane_error\" in\n"
        "  *[Pp]ermission\\ denied*)\n"
        "    for corvane_group in $(%1 -nG \"$corvane_user\" 2>/dev/null); do\n"
        "      if [ \"$corvane_group\" = docker ]; then\n"
        "        echo \"$corvane_user ist Mitglied der Gruppe docker. Das gilt erst nach einer neuen Anmeldung: "
        "bitte ab- und wieder anmelden.\"\n"
        "        exit %5\n"
        "      fi\n"
        "    done\n"
        "    echo \"Die Docker-Engine verweigert $corvane_user den Zugriff (nicht in der Gruppe docker).\"\n"
        "    exit %6\n"
        "    ;;\n"
        "esac\n"
        "echo \"Docker ist installiert, aber der Docker-Dienst läuft nicht.\"\n"
        "exit %7\n")
                         .arg(word(QStringLiteral("/usr/bin/id")))
                         .arg(shellSeconds(engineLimit))
                         .arg(int(missing))
                         .arg(int(cannotInstall))
                         .arg(int(loginNeeded))
                         .arg(int(noAccess))
                         .arg(int(notRunning));
    // The docker of the app's lookup goes first.
    if (docker)
        script.prepend(
            QStringLiteral("export PATH=%1:\"$PATH\"\n").arg(core::shellQuote(QFileInfo(*docker).absolutePath())));
    return script;
}

// An empty name or root is refused, as the membership is meant for the user who calls docker. The
// group is created only where getent can tell that it is absent. In usermod, -a keeps the user's
// other groups, which -G alone would replace. gpasswd is tried only after usermod fails, and the
// script gives up when both do. Until the next login, the state script then reports loginNeeded.
QString DockerEngineScripts::accessScript() const
{
    return asRootFunction()
        + QStringLiteral(
            "corvane_user=\"${USER:-}\"\n"
            "if [ -z \"$corvane_user\" ] || [ \"$corvane_user\" = root ]; then\n"
            "  echo \"Kein Benutzername gefunden.\"\n"
            "  exit 1\n"
            "fi\n"
            "if command -v getent >/dev/null 2>&1 && ! getent group docker >/dev/null 2>&1; then\n"
            "  echo \"Lege die Gruppe docker an...\"\n"
            "  if ! corvane_root groupadd docker; then\n"
            "    echo \"Die Gruppe docker konnte nicht angelegt werden.\"\n"
            "    exit 1\n"
            "  fi\n"
            "fi\n"
            "echo \"Füge $corvane_user der Gruppe docker hinzu...\"\n"
            "if ! corvane_root usermod -aG docker \"$corvane_user\" && ! corvane_root gpasswd -a \"$corvane_user\" "
            "docker; then\n"
            "  echo \"$corvane_user konnte nicht der Gruppe docker hinzugefügt werden.\"\n"
            "  exit 1\n"
            "fi\n");
}

QString DockerEngineScripts::startScript() const
{
    // The order is fixed: startService calls corvane_root, which the first part defines.
    return asRootFunction() + startService;
}

// The first package manager found is used, in the order the state script names them. A failed
// apt-get update does not stop the installation, because the package lists already there may be
// enough. DEBIAN_FRONTEND is set through env behind corvane_root, as a variable set in front would
// be lost with the caller's environment. The function returns the status of the install command;
// if that is not 0, the script ends with 1 and never reaches the service start.
QString DockerEngineScripts::installScript() const
{
    return asRootFunction()
        + QStringLiteral("corvane_install_docker() {\n"
                         "  if command -v apt-get >/dev/null 2>&1; then\n"
                         "    echo \"Installiere Docker über apt-get (Paket docker.io)...\"\n"
                         "    corvane_root env DEBIAN_FRONTEND=noninteractive apt-get update "
                         "|| echo \"apt-get update fehlgeschlagen; die Installation wird trotzdem versucht.\"\n"
                         "    corvane_root env DEBIAN_FRONTEND=noninteractive apt-get install -y docker.io\n"
                         "  elif command -v dnf >/dev/null 2>&1; then\n"
                         "    echo \"Installiere Docker über dnf (Paket moby-engine)...\"\n"
                         "    corvane_root dnf install -y moby-engine\n"
                         "  elif command -v zypper >/dev/null 2>&1; then\n"
                         "    echo \"Installiere Docker über zypper (Paket docker)...\"\n"
                         "    corvane_root zypper --non-interactive install docker\n"
                         "  elif command -v pacman >/dev/null 2>&1; then\n"
                         "    echo \"Installiere Docker über pacman (Paket docker)...\"\n"
                         "    corvane_root pacman -S --needed --noconfirm docker\n"
                         "  else\n"
                         "    echo \"Kein unterstützter Paketmanager gefunden (apt-get, dnf, zypper oder pacman).\"\n"
                         "    return 1\n"
                         "  fi\n"
                         "}\n"
                         "if ! corvane_install_docker; then\n"
                         "  echo \"Docker konnte nicht installiert werden.\"\n"
                         "  exit 1\n"
                         "fi\n")
        + startService;
}

} // namespace corvane::workspace
