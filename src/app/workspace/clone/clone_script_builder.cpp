/*
 * Assembles a bash script as text: settings first, then shell functions, then one
 * corvane_sync_repository call per named repository. scriptGitPath supplies the remote path of
 * each call and CloneRepositoryPaths the local folder. The shell functions take the server, branch
 * and workspace configuration from global shell variables, so these are set before the first call.
 * Their git commands go through the corvane_git wrapper, which carries the credential options.
 * Failures gather in CLONE_FAILED, which becomes the exit status.
 */
#include "clone_script_builder.h"

#include "clone_repository_paths.h"

#include "core/app_exception.h"
#include "core/shell_quote.h"
#include "workspace/git/git_server_address.h"

namespace corvane::workspace {

namespace {

using core::shellQuote;

// Two remote addresses name one repository when host and path agree; the
// form of the address (https, ssh, scp-like), a user name or password in it,
// a port, a trailing "/" or ".git" and the case do not count.
const char* const kCloneRepositoryFunctions = R"SCRIPT(corvane_repository_key() {
  local url="$1" authority rest
  case "$url" in
    *://*) url="${url#*://}" ;;
    *:*) url="${url/://}" ;;
  esac
  authority="${url%%/*}"
  rest="${url#"$authority"}"
  authority="${authority##*@}"
  authority="${authority%%:*}"
  rest="${rest%/}"
  rest="${rest%.git}"
  rest="${rest#/}"
  printf '%s/%s' "$authority" "$rest"
}
corvane_same_repository() {
  local FIRST SECOND
  FIRST="$(corvane_repository_key "$1")"
  SECOND="$(corvane_repository_key "$2")"
  (shopt -s nocasematch; [[ "$FIRST" == "$SECOND" ]])
}
corvane_adopt_repository() {
  [ -n "$WORKSPACE_CONFIG" ] || return 0
  local INCLUDED
  INCLUDED="$(corvane_git -C "$1" config --local --get-all include.path || true)"
  case $'\n'"$INCLUDED"$'\n' in
    *$'\n'"$WORKSPACE_CONFIG"$'\n'*) return 0 ;;
  esac
  corvane_git -C "$1" config --local --add include.path "$WORKSPACE_CONFIG"
}
)SCRIPT";

// For an existing repository the order matters: a foreign origin is refused before anything is
// written, then tracked local changes stop the update; untracked files do not count. A changed
// folder still gets the new origin address and the configuration include, with errors there
// ignored. The git steps run as an if condition, so that set -e does not end the script when one
// fails. The pull only fast-forwards, so diverged local commits make it fail instead of being
// merged. parseProjectCloneProgressLine reads the printed words and LOCAL_PATH back, so both must
// change together.
const char* const kCloneSyncFunction = R"SCRIPT(corvane_sync_repository() {
  local REPO_PATH="$1" LOCAL_PATH="$2" REPO_NAME="$3"
  [ -n "$REPO_PATH" ] || return 0
  [ -n "$LOCAL_PATH" ] || LOCAL_PATH="$REPO_NAME"
  local REMOTE_URL="${GIT_SERVER}/${REPO_PATH}.git"
  if [ -d "$LOCAL_PATH/.git" ]; then
    local CURRENT_URL
    CURRENT_URL="$(corvane_git -C "$LOCAL_PATH" config --get remote.origin.url || true)"
    if [ -n "$CURRENT_URL" ] && ! corvane_same_repository "$CURRENT_URL" "$REMOTE_URL"; then
      printf '%s\n' "Der Ordner $LOCAL_PATH gehört zu einem anderen Repository und bleibt unverändert."
      printf '%s\n' "Aktualisieren fehlgeschlagen: $LOCAL_PATH"
      CLONE_FAILED=1
      return 0
    fi
    if [ -n "$(corvane_git -C "$LOCAL_PATH" status --porcelain --untracked-files=no)" ]; then
      corvane_git -C "$LOCAL_PATH" remote set-url origin "$REMOTE_URL" >/dev/null 2>&1 || true
      corvane_adopt_repository "$LOCAL_PATH" >/dev/null 2>&1 || true
      printf '%s\n' "Übersprungen (lokale Änderungen): $LOCAL_PATH"
      return 0
    fi
    printf '%s\n' "Aktualisiere: $LOCAL_PATH"
    if corvane_git -C "$LOCAL_PATH" remote set-url origin "$REMOTE_URL" \
      && corvane_adopt_repository "$LOCAL_PATH" \
      && corvane_git -C "$LOCAL_PATH" fetch origin \
      && corvane_git -C "$LOCAL_PATH" checkout "$WORKING_BRANCH" \
      && corvane_git -C "$LOCAL_PATH" pull --ff-only origin "$WORKING_BRANCH"; then
      printf '%s\n' "Abgeschlossen: $LOCAL_PATH"
    else
      printf '%s\n' "Aktualisieren fehlgeschlagen: $LOCAL_PATH"
      CLONE_FAILED=1
    fi
    return 0
  fi
  local PARENT_PATH="${LOCAL_PATH%/*}"
  [ "$PARENT_PATH" != "$LOCAL_PATH" ] || PARENT_PATH=.
  mkdir -p -- "$PARENT_PATH"
  printf '%s\n' "Klonen: $REPO_PATH -> $LOCAL_PATH"
  if corvane_git clone -b "$WORKING_BRANCH" -- "$REMOTE_URL" "$LOCAL_PATH" \
    && corvane_adopt_repository "$LOCAL_PATH"; then
    printf '%s\n' "Abgeschlossen: $LOCAL_PATH"
  else
    printf '%s\n' "Klonen fehlgeschlagen: $LOCAL_PATH"
    CLONE_FAILED=1
  fi
}
)SCRIPT";

} // namespace

QString CloneScriptBuilder::scriptGitPath(const ProjectCloneRepository& repository, const QString& groupPath)
{
    const QString path = repository.gitlabRepositoryPath(groupPath);
    QString encoded;
    encoded.reserve(path.size());
    for (const QChar c : path) {
        // Control characters end at U+009F, so two hex digits hold each of them: a line feed
        // becomes "%0A", a tab "%09". Other characters, "%" included, are copied unchanged.
        if (c.category() == QChar::Other_Control)
            encoded += QStringLiteral("%%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0')).toUpper();
        else
            encoded += c;
    }
    return encoded;
}

QString CloneScriptBuilder::build(const QString& webOrigin, const QString& groupPath, const QString& projectPath,
    const QList<ProjectCloneRepository>& repositories, const QString& credentialHelper,
    const QString& workspaceConfigPath)
{
    const QString server = GitServerAddress::serverUrl(webOrigin);
    // Checked before any text is built: every remote address starts with this server, so without
    // it there is no usable script.
    if (server.isEmpty())
        throw core::StateError(QStringLiteral("GIT_API_BASE_URL or GitLab web origin must be configured."));

    QStringList calls;
    for (const ProjectCloneRepository& repository : repositories) {
        // ProjectCloner leaves out nameless repositories as well, so its steps and these calls
        // stay in line.
        if (repository.name().isEmpty())
            continue;
        // One arg call with three values fills the places in a single pass. Chained calls would
        // search the inserted text again, and an encoded path may hold "%1F", where "%1" would be
        // taken for a place.
        calls.append(QStringLiteral("corvane_sync_repository %1 %2 %3")
                         .arg(shellQuote(scriptGitPath(repository, groupPath)),
                             shellQuote(CloneRepositoryPaths::localRepositoryRelativePath(repository)),
                             shellQuote(repository.name())));
    }

    // The local paths are relative, so the script must be in the project folder before any call;
    // set -e ends it when mkdir or cd fails. With the terminal prompt off, git fails on missing
    // credentials instead of waiting for input nobody can give.
    QStringList lines {
        QStringLiteral("set -e"),
        QStringLiteral("set -o pipefail"),
        QStringLiteral("export GIT_TERMINAL_PROMPT=0"),
        QStringLiteral("PROJECT_PATH=") + shellQuote(projectPath),
        QStringLiteral("mkdir -p -- \"$PROJECT_PATH\""),
        QStringLiteral("cd -- \"$PROJECT_PATH\""),
    };
    // Also reached when the list holds only nameless repositories. The status 1 makes the caller
    // count this as a failure.
    if (calls.isEmpty()) {
        lines << QStringLiteral("printf '%s\\n' 'Keine Repositories zum Klonen hinterlegt.'")
              << QStringLiteral("exit 1");
        return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }
    // An empty workspace configuration path makes corvane_adopt_repository return at once, so no
    // include is added.
    lines << QStringLiteral("GIT_SERVER=") + shellQuote(server)
          << QStringLiteral("WORKING_BRANCH=") + shellQuote(workingBranch)
          << QStringLiteral("WORKSPACE_CONFIG=") + shellQuote(workspaceConfigPath) << QStringLiteral("CLONE_FAILED=0");
    // The empty entry clears every helper of the user's configuration (a
    // plain-text store would otherwise receive the token), then the
    // workspace helper alone answers; also for a folder that is no
    // repository yet.
    QString gitCall = QStringLiteral("git");
    // Quoted as a whole, so a helper value with spaces stays one argument of -c. Without a helper
    // value the wrapper runs plain git, and the helpers from git's own configuration apply.
    if (!credentialHelper.isEmpty())
        gitCall += QStringLiteral(" -c credential.helper= -c ")
            + shellQuote(QStringLiteral("credential.helper=") + credentialHelper);
    // Bash must have read the functions before the calls run. "$@" hands each argument on unsplit,
    // so folders with spaces stay whole. The texts hold umlauts and are therefore read as UTF-8;
    // trimming drops the outer line breaks, as join adds its own.
    lines << QStringLiteral("corvane_git() {") << QStringLiteral("  ") + gitCall + QStringLiteral(" \"$@\"")
          << QStringLiteral("}") << QString::fromUtf8(kCloneRepositoryFunctions).trimmed()
          << QString::fromUtf8(kCloneSyncFunction).trimmed();
    // A failed repository sets CLONE_FAILED and returns 0, so the next call still runs: if the
    // second of three fails, the third is tried and the script ends with 1.
    lines << calls << QStringLiteral("exit \"$CLONE_FAILED\"");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace corvane::workspace
