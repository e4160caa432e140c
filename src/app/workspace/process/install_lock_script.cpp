/*
 * Builds the text of a shell function that runs its arguments under an flock on a shared file.
 */
#include "install_lock_script.h"

namespace corvane::workspace {

QString InstallLockScript::function(const QString& functionName, const QString& lockFileName)
{
    // The lock lasts while descriptor 9 stays open, so a background process that inherits it keeps
    // the next script waiting.
    return functionName
        + QStringLiteral("() {\n"
                         "  local lock_dir=\"${XDG_CACHE_HOME:-$HOME/.cache}/corvane\"\n"
                         "  [ -d \"$lock_dir\" ] || mkdir -p \"$lock_dir\" || return 1\n"
                         "  if command -v flock >/dev/null 2>&1; then\n"
                         "    ( flock 9 || exit 1; \"$@\" ) 9>\"$lock_dir/%1\"\n"
                         "  else\n"
                         "    ( \"$@\" )\n"
                         "  fi\n"
                         "}\n")
              .arg(lockFileName);
}

} // namespace corvane::workspace
