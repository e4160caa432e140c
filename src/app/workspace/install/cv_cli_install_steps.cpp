/*
 * Builds the shell scripts that install or update the cv CLI and set up the search path; they are
 * only text until a caller runs them. Both steps start with the same shell functions and do their
 * work through the same lock function, so they take turns. The install script loads the manifest,
 * lets a small Python program pick the address for the platform, and prepares the download in a
 * staged file that replaces the old cv at the very end.
 */
#include "cv_cli_install_steps.h"

#include "install_script_parts.h"
#include "shell_path_block_script.h"

#include "workspace/process/install_lock_script.h"

#include "core/shell_quote.h"

#include <utility>

namespace corvane::workspace {

namespace {

// Reads the download address for a platform key from the manifest: the
// entry of "downloads" (an object's "url", or the address as a text), with
// the first "/latest/" replaced by the version label ("version_label", else
// "version" and "build" unless the build is 0).
const char* const downloadAddressReader = R"PY(
import json, sys
with open(sys.argv[1], encoding="utf-8") as handle:
    manifest = json.load(handle)
if not isinstance(manifest, dict):
    manifest = {}
def text(value):
    return "" if value is None else str(value).strip()
downloads = manifest.get("downloads")
entry = downloads.get(sys.argv[2]) if isinstance(downloads, dict) else None
if isinstance(entry, dict):
    url = text(entry.get("url"))
elif isinstance(entry, str):
    url = entry.strip()
else:
    url = ""
label = text(manifest.get("version_label"))
if not label:
    version = text(manifest.get("version"))
    build = text(manifest.get("build"))
    label = version + "-" + build if version and build and build != "0" else version
if url and label and "/latest/" in url:
    url = url.replace("/latest/", "/" + label + "/", 1)
print(url)
)PY";

} // namespace

CvCliInstallSteps::CvCliInstallSteps(core::SystemPaths paths, ManifestUrl manifestUrl)
    : m_paths(std::move(paths))
    , m_manifestUrl(std::move(manifestUrl))
{
}

QString CvCliInstallSteps::shellPathFunctions() const
{
    // These are definitions for the scripts that follow. The wrapper calls
    // _cv_cli_ensure_shell_path by name, so that function has to be defined by the time the
    // wrapper runs. Whatever goes through _cv_cli_locked shares one lock name,
    // cv-cli-install.lock.
    return ShellPathBlockScript::functions(ShellPathBlockScript::cvCli(), m_paths)
        + QStringLiteral("_unix_ensure_local_bin_in_path() {\n  _cv_cli_ensure_shell_path\n}\n")
        + InstallLockScript::function(QStringLiteral("_cv_cli_locked"), QStringLiteral("cv-cli-install.lock"));
}

InstallStep CvCliInstallSteps::ensureShellPathStep() const
{
    // The set-up runs under the lock here, while the install script calls it from inside a
    // function that is already run through _cv_cli_locked.
    return { shellPathLabel,
        (shellPathFunctions() + QStringLiteral("_cv_cli_locked _cv_cli_ensure_shell_path\n")).trimmed() };
}

InstallStep CvCliInstallSteps::installStep(const QString& label) const
{
    // Needs a callable m_manifestUrl, since an empty std::function throws when called. The quoting
    // makes the address one shell word in the assignment to MANIFEST_URL.
    const QString manifestUrl = core::shellQuote(m_manifestUrl());
    // Passed to python3 -c, with the manifest file and the platform key as arguments. Version
    // "1.4.0" with build 7 gives the label "1.4.0-7" and turns "/latest/" into "/1.4.0-7/"; with
    // build 0 the label is "1.4.0". Without any label the address stays as it is. A missing entry
    // prints an empty line, which the script sees as an empty address and stops on. Trimming drops
    // the line breaks at both ends of the raw string only, so Python's indentation is kept.
    const QString reader = core::shellQuote(QString::fromUtf8(downloadAddressReader).trimmed());
    // Has to come first: the install function and the script's last line call functions defined
    // here.
    QString script = shellPathFunctions() + QStringLiteral("\n");
    // The trap is in single quotes, so its variables are read when it fires: it also covers a
    // staged file created after it was set, and clearing CV_CLI_STAGED after the rename leaves it
    // only the temporary folder to remove. Signing comes before the trial start, because on macOS
    // an unsigned file may be killed there. All four values are filled in by one arg call; with
    // chained calls a "%20" inside an address would be taken for a place marker.
    script += QStringLiteral(
        "_unix_install_cv_cli() {\n"
        "  set -e\n"
        "  CV_CLI_DIR=\"${HOME}/.local/bin\"\n"
        "  mkdir -p \"$CV_CLI_DIR\"\n"
        "  MANIFEST_URL=%1\n"
        "  CV_CLI_TMP_DIR=\"$(mktemp -d \"${TMPDIR:-/tmp}/corvane-cv-cli.XXXXXX\")\"\n"
        "  CV_CLI_STAGED=\"\"\n"
        "  trap 'rm -rf \"$CV_CLI_TMP_DIR\"; if [ -n \"$CV_CLI_STAGED\" ]; then rm -f \"$CV_CLI_STAGED\"; fi' EXIT\n"
        "  case \"$MANIFEST_URL\" in\n"
        "    https://*) ;;\n"
        "    *) echo \"Das cv-CLI-Manifest muss über HTTPS geladen werden: $MANIFEST_URL\"; exit 1 ;;\n"
        "  esac\n"
        "  %2\n"
        "  cv_os=\"$(uname -s)\"\n"
        "  cv_arch=\"$(uname -m)\"\n"
        "  case \"$cv_os/$cv_arch\" in\n"
        "    Darwin/arm64) platform_key=darwin_arm64 ;;\n"
        "    Darwin/x86_64) platform_key=darwin_amd64 ;;\n"
        "    Linux/x86_64|Linux/amd64) platform_key=linux_amd64 ;;\n"
        "    Linux/aarch64|Linux/arm64) platform_key=linux_arm64 ;;\n"
        "    *) echo \"Nicht unterstützte Plattform: $cv_os/$cv_arch\"; exit 1 ;;\n"
        "  esac\n"
        "  download_url=\"$(python3 -c %3 \"$CV_CLI_TMP_DIR/manifest.json\" \"$platform_key\")\"\n"
        "  if [ -z \"$download_url\" ]; then\n"
        "    echo \"Download-URL für ${platform_key} nicht gefunden.\"\n"
        "    exit 1\n"
        "  fi\n"
        "  case \"$download_url\" in\n"
        "    https://*) ;;\n"
        "    *) echo \"Download-URL für ${platform_key} ist keine HTTPS-Adresse: $download_url\"; exit 1 ;;\n"
        "  esac\n"
        "  echo \"Lade cv CLI von $download_url ...\"\n"
        "  %4\n"
        // Staged next to the old cv, so that the swap below is a rename
        // within one file system.
        "  CV_CLI_STAGED=\"$(mktemp \"$CV_CLI_DIR/.cv-download.XXXXXX\")\"\n"
        "  cat \"$CV_CLI_TMP_DIR/cv\" > \"$CV_CLI_STAGED\"\n"
        "  chmod 755 \"$CV_CLI_STAGED\"\n"
        "  if [ \"$cv_os\" = Darwin ]; then\n"
        "    # Gatekeeper's quarantine and Apple Silicon's per-file signature cache\n"
        "    # kill an unsigned or replaced executable (exit code 137, \"Killed: 9\"):\n"
        "    # drop the quarantine mark and sign the new file ad hoc.\n"
        "    xattr -cr \"$CV_CLI_STAGED\" 2>/dev/null || true\n"
        "    if ! command -v codesign >/dev/null 2>&1; then\n"
        "      echo \"codesign nicht gefunden. cv CLI kann auf macOS nicht ausgeführt werden.\"\n"
        "      exit 1\n"
        "    fi\n"
        "    codesign --force --sign - --timestamp=none \"$CV_CLI_STAGED\"\n"
        "  fi\n"
        "  if ! \"$CV_CLI_STAGED\" --version >/dev/null 2>&1; then\n"
        "    echo \"Die heruntergeladene cv CLI startet nicht; die bisherige bleibt erhalten.\"\n"
        "    exit 1\n"
        "  fi\n"
        // A new file under the old name: the system cannot reuse a stale
        // signature record of the old one.
        "  mv -f \"$CV_CLI_STAGED\" \"$CV_CLI_DIR/cv\"\n"
        "  CV_CLI_STAGED=\"\"\n"
        "  _unix_ensure_local_bin_in_path\n"
        "  export PATH=\"$CV_CLI_DIR:$PATH\"\n"
        "  \"$CV_CLI_DIR/cv\" --version\n"
        "}\n"
        "_cv_cli_locked _unix_install_cv_cli\n")
                  .arg(manifestUrl,
                      InstallScriptParts::httpsDownload(
                          QStringLiteral("\"$MANIFEST_URL\""), QStringLiteral("\"$CV_CLI_TMP_DIR/manifest.json\"")),
                      reader,
                      InstallScriptParts::httpsDownload(
                          QStringLiteral("\"$download_url\""), QStringLiteral("\"$CV_CLI_TMP_DIR/cv\"")));
    return { label, script.trimmed() };
}

InstallSteps CvCliInstallSteps::updateSteps() const
{
    // The install script already sets up the search path itself; the second step does it again as
    // a step with its own label and its own turn on the lock.
    return { installStep(updateLabel), ensureShellPathStep() };
}

} // namespace corvane::workspace
