/*
 * Supplies shell text for other scripts to include: one download command made from two shell
 * words, and two function definitions. The checksum function returns a failure instead of exiting,
 * so the calling script decides what happens next.
 */
#include "install_script_parts.h"

namespace corvane::workspace {

QString InstallScriptParts::httpsDownload(const QString& urlWord, const QString& outputWord)
{
    // The output comes first because it belongs to "-o". Both words are filled in by one call, so
    // an escape such as "%20" in the address is not mistaken for a place marker.
    return QStringLiteral("curl -fsSL --proto '=https' --proto-redir '=https' --tlsv1.2 -o %1 %2")
        .arg(outputWord, urlWord);
}

QString InstallScriptParts::sha256Function()
{
    // The tools print the digest, blanks and the file name; "${actual%% *}" cuts at the first
    // blank. The comparison is exact, so the expected digest must be lower case.
    return QStringLiteral("_cv_sha256_matches() {\n"
                          "  local actual=\"\"\n"
                          "  if command -v sha256sum >/dev/null 2>&1; then\n"
                          "    actual=\"$(sha256sum \"$1\")\" || return 1\n"
                          "  elif command -v shasum >/dev/null 2>&1; then\n"
                          "    actual=\"$(shasum -a 256 \"$1\")\" || return 1\n"
                          "  else\n"
                          "    echo \"Weder sha256sum noch shasum gefunden: Prüfsumme nicht prüfbar.\"\n"
                          "    return 1\n"
                          "  fi\n"
                          "  actual=\"${actual%% *}\"\n"
                          "  if [ \"$actual\" != \"$2\" ]; then\n"
                          "    echo \"Prüfsumme stimmt nicht (erwartet $2, erhalten $actual).\"\n"
                          "    return 1\n"
                          "  fi\n"
                          "}\n");
}

QString InstallScriptParts::singleQuoteFunction()
{
    // After C++, the shell and sed have each removed a level of backslashes, a quote becomes '\''
    // and it's is printed as 'it'\''s'.
    return QStringLiteral("_cv_single_quote() {\n"
                          "  printf \"'%s'\" \"$(printf '%s' \"$1\" | sed \"s/'/'\\\\\\\\''/g\")\"\n"
                          "}\n");
}

} // namespace corvane::workspace
